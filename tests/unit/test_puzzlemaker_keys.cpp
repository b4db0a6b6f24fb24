// Keys and made puzzles: derangements, the keyed alphabets K1 to K4, Patristocrat groups, the
// puzzle in the quote buffer and when it is solved, its text form, and the solving clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "puzzlemaker/puzzlemaker.h"
#include "puzzlemaker_fixture.h"

namespace {

namespace pm = puzzlemaker;
using namespace puzzlemaker_test;
using pm::Kind;

// Position p holds the cipher letter that stands for the p-th plain letter, so with "fnyi..." the
// plain word "bad" is enciphered as "nfi".
std::string cipher_of(const pm::Key& key) {
  return std::string(key.cipher_of.begin(), key.cipher_of.end());
}

// Sorting first proves that all 26 letters occur once each, since a repeated letter would push
// another out. Only then does the loop look for a letter that stands for itself.
bool is_derangement(const pm::Key& key) {
  std::string sorted = cipher_of(key);
  std::sort(sorted.begin(), sorted.end());
  if (sorted != "abcdefghijklmnopqrstuvwxyz") return false;
  for (int p = 0; p < 26; ++p)
    if (key.cipher_of[static_cast<std::size_t>(p)] == 'a' + p) return false;
  return true;
}

// The key window's two lines: under the plain alphabet the cipher letters, and under the cipher
// alphabet the plain letters.
std::string plain_to_cipher(const pm::Key& key) { return cipher_of(key); }
// The inverse line: position c holds the plain letter behind the c-th cipher letter, so a keyword
// placed in the plain alphabet can be read here in cipher order.
std::string cipher_to_plain(const pm::Key& key) {
  const pm::CipherOf plain = pm::plain_of(key);
  return std::string(plain.begin(), plain.end());
}

// Whether `run` stands in `line` as consecutive letters, perhaps round its end.
bool has_run(const std::string& line, const std::string& run) {
  // Doubling the line joins its end to its start, so "ngabc...zdip" is found to hold "dipng". With
  // a run of all 26 letters, the test becomes whether `line` is a rotation of it.
  return (line + line).find(run) != std::string::npos;
}

TEST(PuzzleKeys, TheSameSeedGivesTheSameNumbersAndKeyEverywhere) {
  // Pinned: a change here changes every machine's puzzle of the day.
  pm::Rng rng(1);
  // The first number is taken before the key, and the key is drawn from the same generator. Adding
  // or removing a draw here would change the key expected on the next line.
  EXPECT_EQ(rng.next(), 0xB3F2AF6D0FC710C5ull);
  EXPECT_EQ(cipher_of(pm::random_key(rng)), "fnyitwlpreshoxabjckumzvdgq");
  EXPECT_EQ(pm::day_seed({2027, 1, 4}), pm::hash_text("2027-01-04"));
}

TEST(PuzzleKeys, RandomKeysAreDerangementsThatReachEveryOtherLetter) {
  std::set<std::pair<int, char>> seen;
  // There are 26 x 25 = 650 pairs of a plain letter and a different cipher letter. An even draw
  // gives each pair about 2000 / 25 = 80 hits, and the seeds are fixed, so the outcome does not
  // vary between runs.
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    pm::Rng rng(seed);
    const pm::Key key = pm::random_key(rng);
    ASSERT_TRUE(is_derangement(key)) << seed << " " << cipher_of(key);
    for (int p = 0; p < 26; ++p) seen.insert({p, key.cipher_of[static_cast<std::size_t>(p)]});
  }
  // The derangement check above keeps the count from passing 650, so equality means that no
  // permitted pair was missed.
  EXPECT_EQ(seen.size(), 26u * 25u);
}

TEST(PuzzleKeys, KeyedAlphabetsShowTheirKeywordsOnTheLinesTheAcaNames) {
  // Repeated letters drop out after their first use, so "dipping" gives d, i, p, n, g, and the
  // letters not yet used follow in alphabetical order.
  EXPECT_EQ(pm::keyed_alphabet("dipping"), "dipngabcefhjklmoqrstuvwxyz");
  const std::string kw = "dipng", kw2 = "laughiny";  // "dipping", "laughingly" without repeats
  std::set<std::string> shifts;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    for (Kind kind : {Kind::kK1, Kind::kK2, Kind::kK3, Kind::kK4}) {
      // Each kind starts from a new generator with the same seed, so its draw does not depend on
      // the kinds tried before it.
      pm::Rng rng(seed);
      const std::optional<pm::Key> key = pm::keyed_key(kind, "dipping", "laughingly", rng);
      ASSERT_TRUE(key);
      SCOPED_TRACE(std::string(pm::kind_name(kind)) + " " + cipher_of(*key));
      ASSERT_TRUE(is_derangement(*key));
      const std::string plain = pm::plain_line(kind, *key), cipher = pm::cipher_line(kind, *key);
      switch (kind) {
        // The keyword shows only when the plain letters are listed by cipher letter. The cipher
        // line is checked as a rotation of the straight alphabet, since the run sought has all 26
        // letters.
        case Kind::kK1:  // plain alphabet keyed: read in the cipher alphabet's order
          EXPECT_TRUE(has_run(cipher_to_plain(*key), kw));
          EXPECT_TRUE(has_run(cipher, "abcdefghijklmnopqrstuvwxyz"));
          break;
        case Kind::kK2:  // cipher alphabet keyed: read in the plain alphabet's order
          EXPECT_TRUE(has_run(plain_to_cipher(*key), kw));
          EXPECT_EQ(plain, "abcdefghijklmnopqrstuvwxyz");
          break;
        // The plain line starts at the keyword and the cipher line is the same alphabet rotated. A
        // rotation of zero would make every letter stand for itself, hence the check that the
        // lines differ.
        case Kind::kK3:  // both keyed alike, shifted
          EXPECT_EQ(plain, pm::keyed_alphabet(kw));
          EXPECT_TRUE(has_run(cipher, pm::keyed_alphabet(kw)));
          EXPECT_NE(cipher, plain);
          break;
        default:  // two keywords
          EXPECT_EQ(plain, pm::keyed_alphabet(kw));
          EXPECT_TRUE(has_run(cipher, pm::keyed_alphabet(kw2)));
          // The key keeps the keyword as it was given, repeats included, and not the reduced
          // "laughiny" that the alphabet shows.
          EXPECT_EQ(key->keyword2, "laughingly");
      }
      EXPECT_EQ(key->keyword1, "dipping");
      shifts.insert(std::string(pm::kind_name(kind)) + cipher);
    }
  }
  // The set holds each kind's name with its cipher line. The 200 seeds must give more than 40
  // different entries over the four kinds together; a fixed shift would give only four.
  EXPECT_GT(shifts.size(), 4u * 10u);  // the shift is drawn, not fixed
  pm::Rng rng(0);
  // No key comes back for the same keyword twice in K4, which would key both alphabets alike as K3
  // does, for a capital letter, for 27 letters, or for a kind that takes no keyword.
  EXPECT_FALSE(pm::keyed_key(Kind::kK4, "dipping", "dipping", rng));
  EXPECT_FALSE(pm::keyed_key(Kind::kK2, "Dipping", "", rng));
  EXPECT_FALSE(pm::keyed_key(Kind::kK1, std::string(27, 'q'), "", rng));
  EXPECT_FALSE(pm::keyed_key(Kind::kAristocrat, "dipping", "", rng));
}

TEST(PuzzleKeys, KeywordsAreLowerCaseWordsOfFiveToTenLetters) {
  // Four entries fail: "Paris" has a capital, "abc" has three letters, "don't" has an apostrophe
  // and "extraordinarily" has fifteen letters. That leaves "notion", "quartz" and "wizard", with
  // "notion" listed twice and once with a CR LF ending.
  const std::string list = "Paris\nabc\nnotion\r\ndon't\nextraordinarily\nquartz\nnotion\nwizard\n";
  std::set<std::string> all;
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    // Drawing consumes the stream, so each seed needs a new one.
    std::istringstream words(list);
    pm::Rng rng(seed);
    const std::vector<std::string> drawn = pm::draw_keywords(words, 2, rng);
    ASSERT_EQ(drawn.size(), 2u);
    // As "notion" is listed twice, this also fails if the draw treats its two lines as different
    // words.
    EXPECT_NE(drawn[0], drawn[1]);
    all.insert(drawn.begin(), drawn.end());
  }
  // Over the 50 seeds every word that qualifies must turn up at least once, and "notion" must come
  // without its carriage return.
  EXPECT_EQ(all, (std::set<std::string>{"notion", "quartz", "wizard"}));
  std::istringstream few("quartz\n");
  pm::Rng rng(0);
  // Asking for more words than the list can give returns the ones there are, so a caller has to
  // check the size before it uses a second keyword.
  EXPECT_EQ(pm::draw_keywords(few, 2, rng), std::vector<std::string>{"quartz"});
}

// The tests share one collection file of four entries. `kBrief` has too few letters to qualify, so
// every puzzle here comes from one of the other three.
class MadePuzzles : public ::testing::Test {
 protected:
  // The word stream is handed over for every kind, including those that store no keyword. If
  // making fails, the expectation records it and std::get then throws, so no test goes on with a
  // half-made puzzle.
  pm::MadePuzzle make(Kind kind, std::uint64_t seed) {
    std::istringstream words("dipping\nlaughingly\nquartz\nwizard\n");
    pm::Made made = pm::make_puzzle(files, kind, seed, &words);
    EXPECT_TRUE(std::holds_alternative<pm::MadePuzzle>(made));
    return std::get<pm::MadePuzzle>(made);
  }
  // Must stay declared before `files`: members are initialised in the order of declaration, and
  // the initialiser of `files` writes through `scratch`.
  Scratch scratch;
  std::vector<std::filesystem::path> files = {
      scratch.write("quotes", file_of({kTwain, kGeis, kEliot, kBrief}))};
};

TEST_F(MadePuzzles, EachKindEnciphersTheQuotationByItsKey) {
  for (Kind kind : {Kind::kAristocrat, Kind::kK1, Kind::kK2, Kind::kK3, Kind::kK4}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(pm::kind_name(kind)) + " " + std::to_string(seed));
      const pm::MadePuzzle p = make(kind, seed);
      EXPECT_EQ(p.kind, kind);
      EXPECT_EQ(p.seed, seed);
      EXPECT_TRUE(is_derangement(p.key));
      // Both sides are true for an Aristocrat and both false for the keyed kinds, so a keyword
      // that is missing fails as well as one that should not be there.
      EXPECT_EQ(p.key.keyword1.empty(), kind == Kind::kAristocrat);
      // The answer is the quotation in capitals, with every mark and space where it was.
      const pm::Quotation q = *pm::choose_quotation(files, seed, kind);
      // The quotation is found again by choosing with the same seed and kind. The row counts must
      // agree before the loop uses the same index in both lists.
      ASSERT_EQ(p.answer_rows.size(), q.rows.size());
      for (std::size_t r = 0; r < q.rows.size(); ++r) {
        std::string upper = q.rows[r];
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(p.answer_rows[r], upper);
        // A letter is looked up in the key by its place in the alphabet, and any other character
        // must be the same in the cipher row as in the answer.
        for (std::size_t i = 0; i < upper.size(); ++i) {
          const char c = p.cipher_rows[r][i];
          if (std::isupper(static_cast<unsigned char>(upper[i])))
            EXPECT_EQ(c, p.key.cipher_of[static_cast<std::size_t>(upper[i] - 'A')]);
          else
            EXPECT_EQ(c, upper[i]);
        }
      }
    }
  }
}

TEST_F(MadePuzzles, APatristocratIsItsLettersInGroupsOfFive) {
  const pm::MadePuzzle p = make(Kind::kPatristocrat, 7);
  const pm::Quotation q = *pm::choose_quotation(files, 7, Kind::kPatristocrat);
  // `want` is built from every row, so the letters of the attribution are enciphered and grouped
  // along with the quotation's.
  std::string want, got;
  for (const std::string& row : q.rows)
    for (char c : row)
      if (std::isalpha(static_cast<unsigned char>(c)))
        want += p.key.cipher_of[static_cast<std::size_t>(std::tolower(c) - 'a')];
  std::vector<std::string> groups;
  for (const std::string& row : p.cipher_rows) {
    EXPECT_LE(row.size(), std::size_t{pm::kQuoteWidth});
    std::istringstream in(row);
    for (std::string g; in >> g;) groups.push_back(g);
    // Reading with >> skips any number of spaces, so a doubled space between groups has to be
    // looked for in the row itself.
    EXPECT_EQ(row.find("  "), std::string::npos);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Two truth values are compared: every group but the last has five letters, and the last must
    // not. Twelve letters would give 5, 5 and 2. The test therefore needs a quotation whose letter
    // count is not a multiple of five, which matters when the seed or the entries change.
    EXPECT_EQ(groups[i].size() == 5, i + 1 < groups.size()) << groups[i];
    got += groups[i];
  }
  EXPECT_EQ(got, want);
  // The analysis takes it for a Patristocrat.
  cryptoquote::Puzzle puzzle;
  pm::put_into(p, puzzle);
  EXPECT_TRUE(cryptoquote::is_patristocrat(puzzle));
}

TEST_F(MadePuzzles, WithoutAWordListOrAQuotationNothingIsMade) {
  EXPECT_EQ(std::get<pm::MakeError>(pm::make_puzzle(files, Kind::kK2, 1, nullptr)),
            pm::MakeError::kNoKeyword);
  EXPECT_EQ(std::get<pm::MakeError>(pm::make_puzzle(files, Kind::kK3, 1, "/nonexistent")),
            pm::MakeError::kNoKeyword);
  // This list can be read but holds no usable keyword: one word has a capital and the other is too
  // short. The result is the same as for a list that is absent.
  std::istringstream none("Paris\nabc\n");
  EXPECT_EQ(std::get<pm::MakeError>(pm::make_puzzle(files, Kind::kK1, 1, &none)),
            pm::MakeError::kNoKeyword);
  // An Aristocrat needs no keyword, so the call leaves the word list out and the error can only
  // come from the empty collection.
  EXPECT_EQ(std::get<pm::MakeError>(pm::make_puzzle({}, Kind::kAristocrat, 1)),
            pm::MakeError::kNoQuotation);
}

TEST_F(MadePuzzles, InTheQuoteBufferItIsSolvedOnlyWhenEveryLetterIsRight) {
  const pm::MadePuzzle p = make(Kind::kK2, 5);
  cryptoquote::Puzzle puzzle;
  puzzle.abc[0] = 'Q';  // left over from an earlier quote
  pm::put_into(p, puzzle);
  // The text starts at column 1 of each row, because column 0 is the margin and stays blank.
  for (std::size_t r = 0; r < p.cipher_rows.size(); ++r)
    EXPECT_EQ(std::string(&puzzle.quote[r][1], p.cipher_rows[r].size()), p.cipher_rows[r]);
  EXPECT_EQ(puzzle.quote[0][0], ' ');
  EXPECT_EQ(std::string(puzzle.abc), std::string(26, ' '));
  // The steps below pick letters by the tally in `abcs`, so the count comes first and must find
  // some.
  EXPECT_GT(puzzle.recount(), 0);

  // Indexed by cipher letter, with the plain letter in capitals as the value. Only letters that
  // occur in the puzzle are filled in, so a solution must be accepted with the unused ones left
  // blank.
  cryptoquote::Assignments right;
  right.fill(' ');
  const pm::CipherOf plain = pm::plain_of(p.key);
  for (int c = 0; c < 26; ++c)
    if (puzzle.abcs[c] > 0)
      right[static_cast<std::size_t>(c)] =
          static_cast<char>(std::toupper(plain[static_cast<std::size_t>(c)]));
  puzzle.set_assignments(right);
  EXPECT_TRUE(pm::solved_by(p, puzzle.assignments()));
  for (std::size_t r = 0; r < p.answer_rows.size(); ++r)
    EXPECT_EQ(std::string(&puzzle.quote[r][1], p.answer_rows[r].size()), p.answer_rows[r]);

  // Two tallied letters swapped, or one left out, and it is not solved.
  std::vector<std::size_t> tallied;
  for (std::size_t c = 0; c < 26; ++c)
    if (puzzle.abcs[c] > 0) tallied.push_back(c);
  // Swapping needs two different letters, and going on with fewer would index past the end of
  // `tallied`.
  ASSERT_GE(tallied.size(), 2u);
  cryptoquote::Assignments wrong = right, missing = right;
  // After the swap every letter in use still has an assignment, so a check that only looked for
  // blanks would wrongly accept it.
  std::swap(wrong[tallied[0]], wrong[tallied[1]]);
  missing[tallied[0]] = ' ';
  EXPECT_FALSE(pm::solved_by(p, wrong));
  EXPECT_FALSE(pm::solved_by(p, missing));
}

TEST_F(MadePuzzles, TheTextFormComesBackExactlyAndRefusesDamage) {
  std::vector<pm::MadePuzzle> all;
  for (Kind kind :
       {Kind::kAristocrat, Kind::kK1, Kind::kK2, Kind::kK3, Kind::kK4, Kind::kPatristocrat})
    all.push_back(make(kind, 0xFEDCBA9876543210ull));
  // The day's puzzle goes in last, at index 6. The altered copies below pick their originals by
  // index, so the order of this list matters.
  all.push_back(std::get<pm::MadePuzzle>(pm::make_day_puzzle(files, {2027, 1, 4})));
  for (const pm::MadePuzzle& p : all) {
    const std::string text = pm::encode(p);
    SCOPED_TRACE(text);
    EXPECT_EQ(pm::decode(text), p);
    for (char c : text)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    // Any one character changed, any cut and anything added is refused.
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string damaged = text;
      // Putting 'B' where an 'A' stood makes sure that the text really changes at every position.
      damaged[i] = damaged[i] == 'A' ? 'B' : 'A';
      EXPECT_FALSE(pm::decode(damaged)) << i;
      // The cuts run from the empty text up to one character short of the whole.
      EXPECT_FALSE(pm::decode(text.substr(0, i))) << i;
    }
    EXPECT_FALSE(pm::decode(text + "A"));
    // The length stays the same and only character 5 becomes a full stop, which the loop above
    // shows is never part of an encoded text.
    EXPECT_FALSE(pm::decode(text.substr(0, 5) + "." + text.substr(6)));
  }
  // Well made, but not what any puzzle is: refused too.
  struct Bad {
    const char* name;
    pm::MadePuzzle p;
  };
  // Each copy is altered before it is encoded, so its text is intact and the refusal has to come
  // from checking the decoded contents.
  pm::MadePuzzle fixed_point = all[0], off_key = all[2], loose_groups = all[5], tall = all[0],
                 wide = all[0], bad_day = all[6], capital = all[0], byte = all[0];
  // Swapping with the place that holds 'a' makes plain a stand for itself while the key remains a
  // full permutation.
  std::swap(fixed_point.key.cipher_of[0],
            *std::find(fixed_point.key.cipher_of.begin(), fixed_point.key.cipher_of.end(), 'a'));
  // The letters are still a permutation, but the alphabet no longer follows from the keyword
  // stored beside it.
  std::swap(off_key.key.cipher_of[0], off_key.key.cipher_of[1]);
  loose_groups.cipher_rows[0] += "x";
  tall.cipher_rows.resize(8, "abc");
  // One letter more than the 64 that a row can hold.
  wide.cipher_rows[0] = std::string(65, 'b');
  bad_day.day = pm::Date{2027, 2, 30};
  capital.cipher_rows[0][0] = 'Q';
  byte.cipher_rows[0][0] = '\xE9';
  for (const Bad& b : {Bad{"a letter for itself", fixed_point}, Bad{"not the keyword's", off_key},
                       Bad{"not in groups", loose_groups}, Bad{"eight rows", tall},
                       Bad{"a row too wide", wide}, Bad{"no such day", bad_day},
                       Bad{"a capital in the cipher", capital}, Bad{"not ASCII", byte}})
    EXPECT_FALSE(pm::decode(pm::encode(b.p))) << b.name;
}

TEST(SolveClock, CountsActiveTimeWithLongPausesCutShort) {
  struct Event {
    char what;  // o open, k key, c close
    std::int64_t at;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::int64_t active;
  };
  // In the second case the pause from 1000 to 601000 counts as 60000, so the sum is 1000 + 60000 +
  // 1000 = 62000. In the third, 2000 before closing and 1000 + 500 after reopening make 3500, and
  // the key at 3000 adds nothing. In the fourth, the step back from 5000 to 4000 adds nothing, but
  // later time is measured from 4000, which gives 500.
  const Case cases[] = {
      {"keys", {{'o', 0}, {'k', 1000}, {'k', 5000}, {'c', 6000}}, 6000},
      {"a long pause counts a minute",
       {{'o', 0}, {'k', 1000}, {'k', 601000}, {'c', 602000}},
       62000},
      {"closed time is not counted",
       {{'o', 0}, {'c', 2000}, {'k', 3000}, {'o', 900000}, {'k', 901000}, {'c', 901500}},
       3500},
      {"a clock going back counts nothing", {{'o', 5000}, {'k', 4000}, {'k', 4500}}, 500},
      {"still open", {{'o', 0}, {'k', 250}}, 250},
  };
  for (const Case& c : cases) {
    pm::SolveClock clock(100);  // carried over from an earlier sitting
    for (const Event& e : c.events) {
      if (e.what == 'o') clock.open(e.at);
      if (e.what == 'k') clock.key(e.at);
      if (e.what == 'c') clock.close(e.at);
    }
    // The last two cases never close the clock, so time up to the latest key must already be
    // counted.
    EXPECT_EQ(clock.active_ms(), 100 + c.active) << c.name;
  }
  struct Shown {
    std::int64_t ms;
    const char* text;
  };
  // Part seconds are dropped, so 7999 shows as 0:07. Hours appear only from 3600000 on, and
  // 3723000 is 3600 + 120 + 3 seconds, or 1:02:03. Negative time shows as zero.
  for (const Shown& s :
       {Shown{0, "0:00"}, Shown{7999, "0:07"}, Shown{252000, "4:12"}, Shown{3599999, "59:59"},
        Shown{3600000, "1:00:00"}, Shown{3723000, "1:02:03"}, Shown{-5, "0:00"}})
    EXPECT_EQ(pm::clock_text(s.ms), s.text) << s.ms;
}

}  // namespace
