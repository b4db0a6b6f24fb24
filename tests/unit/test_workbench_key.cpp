// The key window's workbench as values: runs with and without a gap in a K2 key, the keyword
// shift of a K3 key, partners of absent letters and tentative marks with their solve file lines.
#include <gtest/gtest.h>

#include "workbench_fixture.h"

namespace {

using namespace workbench;
using namespace workbench_test;

// A K2 key: the plain alphabet straight, the cipher alphabet keyed by KEYWORD.
constexpr std::string_view kKeyed = "keywordabcfghijlmnpqstuvxz";

// The key with the plaintext letters `unsolved` not assigned yet.
Assignments k2(std::string_view unsolved) {
  Assignments a;
  a.fill(' ');
  for (std::size_t p = 0; p < kKeyed.size(); ++p)
    if (unsolved.find(static_cast<char>('A' + p)) == std::string_view::npos)
      a[static_cast<std::size_t>(kKeyed[p] - 'a')] = static_cast<char>('A' + p);
  return a;
}

std::string runs_of(std::string_view line) {
  std::string out;
  for (const KeyRun& r : key_runs(line))
    out += (out.empty() ? "" : " ") + r.places + "@" + std::to_string(r.start);
  return out;
}

TEST(KeyRuns, EveryRunOfAK2KeyWithAndWithoutAGap) {
  // h and s, plain M and U, not found yet: the gap of h is a run's; s is no gap, since r, a
  // letter of the keyword, is not between q and t.
  const Assignments key = k2("MU");
  EXPECT_EQ(cipher_under_plain(key), "keywordabcfg ijlmnpq tuvxz");
  EXPECT_EQ(plain_under_cipher(key), "HIJGBKL NOAPQRESTF VWXDYCZ");
  EXPECT_EQ(joined(key_run_lines(key, 74)),
            "Runs     A-Z: abc at H, fg_ij at K, lmn at P, tuv at V\n"
            "         a-z: HIJ at a, KL_NO at f, PQR at l, VWX at t\n");
  // Narrow, the runs wrap whole under their line's name.
  EXPECT_EQ(joined(key_run_lines(key, 40)),
            "Runs     A-Z: abc at H, fg_ij at K,\n"
            "              lmn at P, tuv at V\n"
            "         a-z: HIJ at a, KL_NO at f,\n"
            "              PQR at l, VWX at t\n");
  EXPECT_EQ(joined(key_run_lines(Assignments{}, 74)), "Runs     A-Z: -\n         a-z: -\n");
}

TEST(KeyRuns, WhatCountsAsARun) {
  const struct {
    const char* line;
    const char* runs;
  } cases[] = {
      {"nopq", "nopq@0"},
      {" no q", "no_q@1"},
      {"xyzab", "xyzab@0"},  // z before a
      {"XYZAB", "XYZAB@0"},  // capitals too
      {"no q  p", ""},       // p stands elsewhere: the gap cannot be it
      {"n p", ""},           // two letters are no run
      {"no  q", ""},         // two empty places
      {"nox q", ""},         // x is no gap
      {"ab d fg", "ab_d@0 d_fg@3"},
      {"abc efg", "abc@0 abc_efg@0 efg@4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(runs_of(c.line), c.runs);
  }
}

// A K3 key: both alphabets keyed by KEYWORD, the cipher alphabet three places along.
Assignments k3(int shift, std::string_view unsolved) {
  Assignments a;
  a.fill(' ');
  for (std::size_t i = 0; i < kKeyed.size(); ++i) {
    const char plain = static_cast<char>(kKeyed[i] - 'a' + 'A');
    if (unsolved.find(plain) != std::string_view::npos) continue;
    a[static_cast<std::size_t>(kKeyed[(i + static_cast<std::size_t>(shift)) % 26] - 'a')] = plain;
  }
  return a;
}

TEST(KeywordShift, AK3KeyLinesUpAtItsShift) {
  const std::optional<KeywordShift> whole = keyword_shift(k3(3, ""));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->shift, 3);
  EXPECT_EQ(whole->alphabet, kKeyed);
  EXPECT_EQ(whole->pairs, 26);
  EXPECT_EQ(joined(keyword_shift_lines(whole)),
            "K3       shift 3: each capital over its cipher letter\n"
            "Plain       KEYWORDABCFGHIJLMNPQSTUVXZ\n"
            "Cipher   keywordabcfghijlmnpqstuvxzkey\n");

  // Six letters unsolved: the chains break into six, and still line up at the same shift, into
  // the keyword's alphabet; b and v are in no pair, so their places stay blank.
  const std::optional<KeywordShift> partial = keyword_shift(k3(7, "QXEMBV"));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->shift, 7);
  EXPECT_EQ(partial->pairs, 20);
  EXPECT_EQ(partial->alphabet, "keyworda cfghijlmnpqstu xz");
}

TEST(KeywordShift, NoneWhereTheAssignmentsAllowNone) {
  EXPECT_FALSE(keyword_shift(Assignments{}));
  // A cycle of two fits only shift 13, where it shows no order; a letter for itself fits none.
  EXPECT_FALSE(keyword_shift(letters_of("a=B b=A")));
  EXPECT_FALSE(keyword_shift(letters_of("a=A")));
  EXPECT_EQ(joined(keyword_shift_lines(std::nullopt)),
            "K3       no shift of one keyed alphabet lines up the letters yet\n");
}

TEST(AbsentPartners, GivenOnlyWhereTheQuoteChangesNot) {
  const LetterSet in_quote(0b111);  // a, b and c occur
  const Assignments assigned = letters_of("a=T b=H");
  AbsentPartners partners;
  EXPECT_FALSE(partners.give(1, 'Q', in_quote, assigned)) << "b occurs in the quote";
  EXPECT_FALSE(partners.give(17, 'T', in_quote, assigned)) << "T belongs to a";
  EXPECT_TRUE(partners.give(16, 'Q', in_quote, assigned));
  EXPECT_TRUE(partners.give(25, 'Q', in_quote, assigned)) << "Q moves from q to z";
  EXPECT_EQ(partners.partner(16), ' ');
  EXPECT_TRUE(partners.give(23, 'J', in_quote, assigned));
  EXPECT_EQ(encode_absent(partners), "absent " + std::string(23, '.') + "J.Q");
  const Assignments completed = partners.completed(assigned);
  EXPECT_EQ(completed[0], 'T');
  EXPECT_EQ(completed[25], 'Q');
  EXPECT_TRUE(partners.agrees(in_quote, assigned));
  EXPECT_EQ(absent_line(partners), "Absent   x=J z=Q");

  // The quote edited to hold x, and Q assigned to c in the quote: both partners give way.
  const Assignments later = letters_of("a=T b=H c=Q");
  EXPECT_FALSE(partners.agrees(LetterSet(in_quote.bits() | 1U << 23), later));
  partners.reconcile(LetterSet(in_quote.bits() | 1U << 23), later);
  EXPECT_TRUE(partners.empty());
  EXPECT_FALSE(absent_line(partners));
}

// A solve file line, and the same with one thing wrong.
std::vector<std::string> damaged(const std::string& key, const std::string& good, char other) {
  std::string twice = good, wrong_case = good, digit = good;
  const std::size_t at = good.find_first_not_of('.', key.size());
  twice[at + 5] = good[at];
  wrong_case[at] = other;
  digit[at] = '1';
  return {good.substr(0, good.size() - 1),
          good + ".",
          good + " ",
          twice,
          wrong_case,
          digit,
          key + " " + good.substr(key.size() + 1),
          "letters" + good.substr(key.size() - 1)};
}

TEST(AbsentPartners, TheSolveFileLineAndItsDamage) {
  const std::string line = "absent .." + std::string("Q") + std::string(23, '.');
  const std::optional<AbsentPartners> read = decode_absent(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->partner(2), 'Q');
  EXPECT_EQ(encode_absent(*read), line);
  EXPECT_TRUE(decode_absent("absent " + std::string(26, '.'))->empty());
  for (const std::string& bad : damaged("absent ", line, 'q')) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_absent(bad));
  }
}

TEST(TentativeMarks, TheSolveFileLineAndItsDamage) {
  TentativeMarks marks;
  marks.insert('e' - 'a');
  marks.insert('z' - 'a');
  const std::string line = "tentative ....e" + std::string(20, '.') + "z";
  EXPECT_EQ(encode_tentative(marks), line);
  EXPECT_EQ(decode_tentative(line), marks);
  EXPECT_EQ(decode_tentative("tentative " + std::string(26, '.')), TentativeMarks{});
  std::vector<std::string> bad = damaged("tentative ", line, 'E');
  bad.push_back("tentative ...e" + std::string(21, '.') + "z");  // e in d's place
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(decode_tentative(b));
  }
  // A mark lasts only as long as its letter's assignment.
  EXPECT_EQ(reconcile(marks, letters_of("e=T")), TentativeMarks(1U << 4));
  EXPECT_EQ(tentative_line(marks, letters_of("e=T z=Q")), "Pencil   e=T z=Q");
  EXPECT_EQ(tentative_line(marks, letters_of("e=T")), "Pencil   e=T");
  EXPECT_FALSE(tentative_line(marks, letters_of("")));
}

}  // namespace
