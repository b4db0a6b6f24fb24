// The puzzle core as a value: sequences of operations and the rows, tally, strip and history
// they leave.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"

namespace {

using cryptoquote::Puzzle;

// A puzzle whose rows 0 and 7 hold these texts from column 1.
Puzzle puzzle_of(const std::string& row0, const std::string& row7 = "") {
  Puzzle p;
  p.clear_rows();
  std::memcpy(&p.quote[0][1], row0.data(), row0.size());
  std::memcpy(&p.quote[7][1], row7.data(), row7.size());
  p.len[0] = static_cast<int>(row0.size());
  // The rows were filled by direct copies, which leave the tally alone, so it is counted here. Row
  // 7 takes no part in it: with "qxq x e" and "xq" the tally is e1q2x2, not q3x3.
  p.recount();
  return p;
}

std::string row_text(const Puzzle& p, int r, std::size_t n) {
  return std::string(&p.quote[r][1], n);
}

// Lists the letters that occur, in alphabetical order, each followed by its count; letters with a
// count of zero are left out.
std::string counts(const Puzzle& p) {
  std::string s;
  for (int l = 0; l < cryptoquote::kLetters; ++l)
    if (p.abcs[l] > 0) s += static_cast<char>('a' + l) + std::to_string(p.abcs[l]);
  return s;
}

// Operations, as the assist mode makes them (a change recorded after each but an undo):
// "qE" assigns E to q, "-q" takes q's assignment back, "0" clears all, "<" undoes one change.
void apply(Puzzle& p, const std::vector<std::string>& ops) {
  for (const std::string& op : ops) {
    // The state is copied before the operation because record_change compares it with the state
    // afterwards. An operation that altered nothing, such as giving q the E it already has, adds
    // no step to the history.
    const cryptoquote::Assignments before = p.assignments();
    if (op == "<") {
      p.undo_change();
      continue;
    }
    if (op == "0")
      p.clear_assignments();
    else if (op[0] == '-')
      p.take_back(op[1] - 'a');
    else
      p.assign(op[0] - 'a', op[1]);
    p.record_change(before);
  }
}

// The strip has 26 places, one for each capital, with a space where the capital is in use. The
// history figure is the number of steps still open to undo after the whole sequence.
struct Case {
  const char* name;
  std::vector<std::string> ops;
  const char* row0;   // "qxq x e"
  const char* row7;   // "xq"
  const char* strip;  // the unused letters
  std::size_t history;
};

class CoreSequences : public ::testing::TestWithParam<Case> {};

TEST_P(CoreSequences, LeaveRowsStripAndHistory) {
  const Case& c = GetParam();
  Puzzle p = puzzle_of("qxq x e", "xq");
  apply(p, c.ops);
  EXPECT_EQ(row_text(p, 0, 7), c.row0);
  EXPECT_EQ(row_text(p, 7, 2), c.row7) << "the spare row goes through every substitution";
  EXPECT_EQ(p.unused_letters(), c.strip);
  EXPECT_EQ(p.history.size(), c.history);
  EXPECT_EQ(counts(p), "e1q2x2") << "assignments never change the tally until a recount";
  // typed_quote gives back the cipher text whatever is assigned, so the same text is expected for
  // all the cases.
  cryptoquote::Rows typed;
  p.typed_quote(typed);
  EXPECT_EQ(std::string(&typed[0][1], 7), "qxq x e");
}

// A capital has one holder at a time: in TakenAway, giving E to x removes it from q, and both
// happen in one step. UndoClear makes three steps, then takes back the last, so q=E and x=T return
// with two steps left. In CapitalOfACipherLetter, e shows as Q; assigning E to q must change the
// lower-case q's and leave that Q alone, hence "ExE x Q".
INSTANTIATE_TEST_SUITE_P(
    Table, CoreSequences,
    ::testing::Values(
        Case{"Assign", {"qT"}, "TxT x e", "xT", "ABCDEFGHIJKLMNOPQRS UVWXYZ", 1},
        Case{"TakenAway", {"qE", "xE"}, "qEq E e", "Eq", "ABCD FGHIJKLMNOPQRSTUVWXYZ", 2},
        Case{"Replaced", {"qE", "qT"}, "TxT x e", "xT", "ABCDEFGHIJKLMNOPQRS UVWXYZ", 2},
        Case{"SameAgainIsNoChange", {"qE", "qE"}, "ExE x e", "xE", "ABCD FGHIJKLMNOPQRSTUVWXYZ", 1},
        Case{"TakeBack", {"qE", "xT", "-q"}, "qTq T e", "Tq", "ABCDEFGHIJKLMNOPQRS UVWXYZ", 3},
        Case{"TakeBackNothing", {"-q"}, "qxq x e", "xq", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
        Case{"ClearAll", {"qE", "xT", "0"}, "qxq x e", "xq", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3},
        Case{"ClearNothing", {"0"}, "qxq x e", "xq", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
        Case{"UndoClear", {"qE", "xT", "0", "<"}, "ETE T e", "TE", "ABCD FGHIJKLMNOPQRS UVWXYZ", 2},
        Case{"UndoTakeAway", {"qE", "xE", "<"}, "ExE x e", "xE", "ABCD FGHIJKLMNOPQRSTUVWXYZ", 1},
        Case{
            "UndoPastTheStart", {"qE", "<", "<"}, "qxq x e", "xq", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
        Case{"CapitalOfACipherLetter",
             {"eQ", "qE"},
             "ExE x Q",
             "xE",
             "ABCD FGHIJKLMNOP RSTUVWXYZ",
             2}),
    [](const auto& info) { return info.param.name; });

// The zero byte replaces the space in column 3 while the length is set to 5, beyond it. The tally
// and the substitution must both stop at the zero, so "cd" is neither counted nor changed. A row
// with no early zero ends at kRowTerminator.
TEST(Core, ZeroByteEndsTheRowForTallyAndSubstitution) {
  Puzzle p = puzzle_of("ab cd");
  p.quote[0][3] = '\0';
  p.len[0] = 5;
  EXPECT_EQ(p.recount(), 2);
  EXPECT_EQ(counts(p), "a1b1");
  p.assign('c' - 'a', 'E');
  EXPECT_EQ(std::string(&p.quote[0][4], 2), "cd") << "no assignment reaches past the end";
  EXPECT_EQ(p.row_end(0), 3);
  EXPECT_EQ(p.row_end(1), cryptoquote::kRowTerminator);
}

TEST(Core, RowsFromAFileKeepCapitalsAsCipherLetters) {
  Puzzle p;
  p.clear_rows();
  // The bytes start at column 0, so the leading space fills it and the text begins in column 1.
  // Capitals are lowered on the way in because a capital in a row stands for an assigned letter.
  const char bytes[] = " Qz.Ab1";
  p.take_row(0, bytes, 7);
  EXPECT_STREQ(p.quote[0], " qz.ab1");
  p.recompute_lengths();
  // The last character is in column 6, but the terminator in column 7 counts as the last non-blank
  // cell, so the length is 7.
  EXPECT_EQ(p.len[0], 7) << "the terminator after a short row is no space";
  EXPECT_EQ(p.recount(), 4);
  // The letter that was a capital undoes like any other.
  p.assign('q' - 'a', 'E');
  p.clear_assignments();
  EXPECT_STREQ(p.quote[0], " qz.ab1");
}

TEST(Core, SetAssignmentsReplacesTheWhole) {
  Puzzle p = puzzle_of("abc cab");
  // This assignment must not survive the call below: X passes from a to b, and a shows as itself
  // again.
  p.assign(0, 'X');
  cryptoquote::Assignments wanted;
  wanted.fill(cryptoquote::kNone);
  wanted[1] = 'X';
  wanted[2] = 'Y';
  p.set_assignments(wanted);
  EXPECT_EQ(row_text(p, 0, 7), "aXY YaX");
  EXPECT_EQ(p.assignments(), wanted);
  EXPECT_EQ(p.holder_of('Y'), 2);
  EXPECT_EQ(p.holder_of('A'), -1);
}

TEST(Core, HistoryDropsItsOldestStepsPastTheLimit) {
  Puzzle p = puzzle_of("ab");
  // The loop runs once more than the limit, and X and Y alternate so that each round is a real
  // change. Each step stores the state before it: the first is empty, the second has X. Dropping
  // the oldest therefore leaves X at the front.
  for (std::size_t i = 0; i <= cryptoquote::kHistoryLimit; ++i) {
    const auto before = p.assignments();
    p.assign(0, i % 2 == 0 ? 'X' : 'Y');
    p.record_change(before);
  }
  EXPECT_EQ(p.history.size(), cryptoquote::kHistoryLimit);
  EXPECT_EQ(p.history.front()[0], 'X') << "the very first step, from no assignment, is gone";
}

// --- What the assist mode asks of the core ---------------------------------------------------

cryptoquote::Assignments letters_of(const std::string& s) {
  // The position in the string is the cipher letter and the character there is its capital, with a
  // dot or a missing place for none: ".TE" gives T to b and E to c.
  cryptoquote::Assignments a;
  a.fill(' ');
  for (std::size_t i = 0; i < s.size(); ++i) a[i] = s[i] == '.' ? ' ' : s[i];
  return a;
}

TEST(CryptoquoteAssist, NextUnassignedSkipsLettersHeldAndAbsent) {
  Puzzle p = puzzle_of("abc abd");
  p.assign(1, 'X');                    // b
  // The search starts after the cursor, so a is passed over although it is free, and b because it
  // holds X.
  EXPECT_EQ(p.next_unassigned(0), 2);  // c, past b
  EXPECT_EQ(p.next_unassigned(3), 0);  // wraps round to a
  p.assign(0, 'Y');
  p.assign(2, 'Z');
  p.assign(3, 'W');
  EXPECT_EQ(p.next_unassigned(2), 2) << "none left: the cursor stays";
}

TEST(CryptoquoteAssist, MovedLetterTellsTheCapitalThatChangedHands) {
  struct Case {
    std::string before, after;
    std::optional<cryptoquote::MovedLetter> moved;
  } cases[] = {
      {"E", ".E", cryptoquote::MovedLetter{'E', 0, 1}},
      {"E", "..", std::nullopt},  // taken back
      {"E", "T", std::nullopt},   // replaced on the same letter
      {".", "E", std::nullopt},   // newly given
      {"ET", ".TE", cryptoquote::MovedLetter{'E', 0, 2}},
  };
  // In the last case E goes from a to c while T stays with b, so the result names E, from 0 to 2.
  for (const Case& c : cases)
    EXPECT_EQ(cryptoquote::moved_letter(letters_of(c.before), letters_of(c.after)), c.moved)
        << c.before << " -> " << c.after;
}

// After F10: a letter whose cipher letter is gone loses its assignment, in the history too, and
// a step that no longer changes anything is dropped.
TEST(CryptoquoteAssist, KeepAfterEditDropsVanishedLettersAndEmptySteps) {
  Puzzle p = puzzle_of("abc");
  apply(p, {"aX", "bY", "cZ"});
  const cryptoquote::Assignments before = p.assignments();
  // Assignments come off before the edit so that the row holds cipher letters again. The steps
  // stored are "", "X" and "XY". Without b the third becomes "X", the same as the second, so one
  // of the two goes and "" and "X" remain.
  p.clear_assignments();
  p.quote[0][2] = ' ';  // b edited away
  p.recount();
  p.keep_after_edit(before);
  EXPECT_EQ(row_text(p, 0, 3), "X Z");
  ASSERT_EQ(p.history.size(), 2u) << "the step that gave b its Y changes nothing now";
  EXPECT_EQ(p.history[0], letters_of(""));
  EXPECT_EQ(p.history[1], letters_of("X"));
}

TEST(CryptoquoteAssist, TypingRaisesTheRowLengthAndTakingUpRowsRecomputesIt) {
  Puzzle p;
  p.clear_rows();
  EXPECT_FALSE(p.type(0, 5, 'q'));
  EXPECT_EQ(p.len[0], 5);
  p.type(0, 3, 'r');
  EXPECT_EQ(p.len[0], 5) << "an upper bound, never lowered";
  std::array<std::string, cryptoquote::kLines> rows;
  // Each row is a full line with column 0 included, which is why the text is put in at position 1.
  for (auto& r : rows) r.assign(cryptoquote::kRowTerminator, ' ');
  rows[1].replace(1, 3, "xyz");
  p.take_typed_rows(rows);
  EXPECT_EQ(p.len[1], 3);
  // The three letters are those of xyz: the q and r typed earlier went when the rows were
  // replaced.
  EXPECT_EQ(p.recount(), 3);
  EXPECT_EQ(std::string(p.quote[1], cryptoquote::kRowTerminator), rows[1]);
}

TEST(CryptoquoteAssist, KeyLinesPairBothAlphabets) {
  cryptoquote::Assignments a = letters_of("");
  a['q' - 'a'] = 'A';
  a['r' - 'a'] = 'B';
  const std::vector<std::string> lines = cryptoquote::key_window_lines(a);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "Cipher   qr                        ");
  EXPECT_EQ(lines[4], "Plain                    AB        ");
  EXPECT_EQ(lines[6], "Runs     qr at A   AB at q");
}

}  // namespace
