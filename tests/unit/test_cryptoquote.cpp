// The puzzle core as a value: sequences of operations and the rows, tally, strip and history
// they leave.
#include <gtest/gtest.h>

#include <cstring>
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
  // Only row 0 gets a length. Row 7 is the spare row: assignments rewrite it, but its letters stay
  // out of the tally.
  p.len[0] = static_cast<int>(row0.size());
  p.recount();
  return p;
}

std::string row_text(const Puzzle& p, int r, std::size_t n) {
  return std::string(&p.quote[r][1], n);
}

// Writes the tally as letter and count in alphabetical order, leaving out letters that do not
// occur: "qxq x e" gives "e1q2x2".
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
    // The state is taken before the operation because record_change needs the earlier assignments,
    // both to store them for undo and to see whether anything changed. An operation that changes
    // nothing adds no step.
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
  // The expected tally also shows that the spare row is not counted: with its "xq" included, q and
  // x would stand at 3 each.
  EXPECT_EQ(counts(p), "e1q2x2") << "assignments never change the tally until a recount";
  cryptoquote::Rows typed;
  // Capitals on the rows are turned back into the cipher letters they stand for, so the text as
  // typed must return whatever the operations did.
  p.typed_quote(typed);
  EXPECT_EQ(std::string(&typed[0][1], 7), "qxq x e");
}

// A plain letter has one holder at a time. In TakenAway, "qE" gives "ExE x e"; "xE" then moves E
// to x, and q shows as itself again: "qEq E e". In CapitalOfACipherLetter, "eQ" puts a capital Q
// on the row, and the following "qE" must change the lower-case q's but leave that Q alone.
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

TEST(Core, ZeroByteEndsTheRowForTallyAndSubstitution) {
  Puzzle p = puzzle_of("ab cd");
  p.quote[0][3] = '\0';
  // The length still claims five columns, yet the zero byte in column 3 must win: a and b are
  // counted, c and d are not.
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
  const char bytes[] = " Qz.Ab1";
  // The count takes in column 0, which is the leading space, and leaves out the literal's own
  // terminator.
  p.take_row(0, bytes, 7);
  EXPECT_STREQ(p.quote[0], " qz.ab1");
  p.recompute_lengths();
  // The last character, "1", is in column 6. The length is 7 because the terminator in column 7
  // counts as a cell that is not a space.
  EXPECT_EQ(p.len[0], 7) << "the terminator after a short row is no space";
  EXPECT_EQ(p.recount(), 4);
  // The letter that was a capital undoes like any other.
  p.assign('q' - 'a', 'E');
  p.clear_assignments();
  EXPECT_STREQ(p.quote[0], " qz.ab1");
}

TEST(Core, SetAssignmentsReplacesTheWhole) {
  Puzzle p = puzzle_of("abc cab");
  p.assign(0, 'X');
  cryptoquote::Assignments wanted;
  wanted.fill(cryptoquote::kNone);
  wanted[1] = 'X';
  wanted[2] = 'Y';
  // X has to move from a to b, so the rows must lose the old assignment as well as gain the new
  // ones: "abc cab" becomes "aXY YaX", with a showing as itself.
  p.set_assignments(wanted);
  EXPECT_EQ(row_text(p, 0, 7), "aXY YaX");
  EXPECT_EQ(p.assignments(), wanted);
  // holder_of looks the other way, from plain letter to cipher index: c holds Y, and -1 means that
  // no letter holds A.
  EXPECT_EQ(p.holder_of('Y'), 2);
  EXPECT_EQ(p.holder_of('A'), -1);
}

TEST(Core, HistoryDropsItsOldestStepsPastTheLimit) {
  Puzzle p = puzzle_of("ab");
  // One step more than the limit is made. X and Y alternate so that each step is a real change and
  // gets recorded.
  for (std::size_t i = 0; i <= cryptoquote::kHistoryLimit; ++i) {
    const auto before = p.assignments();
    p.assign(0, i % 2 == 0 ? 'X' : 'Y');
    p.record_change(before);
  }
  EXPECT_EQ(p.history.size(), cryptoquote::kHistoryLimit);
  // Each entry holds the assignments from before its step. The first entry, with nothing assigned,
  // has been dropped, so the front is now the state before the second step, when a stood for X.
  EXPECT_EQ(p.history.front()[0], 'X') << "the very first step, from no assignment, is gone";
}

}  // namespace
