// The string routines and the quote-wide substitution.
#include "program_fixture.h"

namespace {

// Checks the substitution from the bottom up: change_character and seek_char on plain strings,
// then change_quote and clear_quote on the quote's rows. The string routines also report through
// the global error_code, 0 when the character was found and 1 when not. The quote tests share the
// global rows, the assignment table abc and the tallies abcs, which SetUp prepares afresh.
struct ChangeCase {
  const char* text;
  char with, what;
  const char* want;
  int want_error;
};

std::ostream& operator<<(std::ostream& os, const ChangeCase& c) {
  return os << '"' << c.text << "\" " << c.what << "->" << c.with;
}

class ChangeCharacterTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeCharacterTest, ReplacesEveryOccurrence) {
  const ChangeCase& c = GetParam();
  char buf[32];
  std::strcpy(buf, c.text);
  // 7 is neither result, so a call that leaves error_code untouched is caught.
  error_code = 7;
  change_character(buf, c.with, c.what);
  EXPECT_STREQ(buf, c.want);
  EXPECT_EQ(error_code, c.want_error);
}

// Success means that `what` occurred, not that the text changed: q->q reports 0, while a text
// without the letter reports 1.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeCharacterTest,
                         ::testing::Values(ChangeCase{"", 'E', 'e', "", 1},
                                           ChangeCase{"abc", 'E', 'e', "abc", 1},
                                           ChangeCase{"eye see", 'E', 'e', "EyE sEE", 0},
                                           ChangeCase{"EeE", 'x', 'e', "ExE", 0},
                                           ChangeCase{"q", 'q', 'q', "q", 0}));

struct SeekCase {
  const char* text;
  char sought;
  int start;
  int want;
};

std::ostream& operator<<(std::ostream& os, const SeekCase& c) {
  return os << '"' << c.text << "\" " << c.sought << " from " << c.start;
}

class SeekCharTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekCharTest, FindsFromStart) {
  const SeekCase& c = GetParam();
  error_code = 7;
  EXPECT_EQ(seek_char(c.text, c.sought, c.start), c.want);
  EXPECT_EQ(error_code, c.want < 0 ? 1 : 0);
}

// A start at or past the end finds nothing, as with 3 or 200 in "abc", but 256 wraps to 0 and
// finds the a there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekCharTest,
    ::testing::Values(SeekCase{"", 'a', 0, -1}, SeekCase{"abcabc", 'c', 0, 2},
                      SeekCase{"abcabc", 'c', 3, 5}, SeekCase{"abcabc", 'C', 0, -1},
                      SeekCase{"abc", 'a', 3, -1}, SeekCase{"abc", 'a', 200, -1},
                      SeekCase{"abc", 'a', 256, 0},  // only the low 8 bits count
                      SeekCase{"  E ", 'E', 0, 2}));

TEST(SeekCharInTable, StopsAtTheTerminatorInSlot26) {
  char table[27];
  std::memset(table, ' ', 26);
  table[26] = '\0';
  // Slot 16 belongs to q, so finding E at 16 tells which cipher letter holds it.
  table[16] = 'E';
  EXPECT_EQ(seek_char(table, 'E', 0), 16);
  EXPECT_EQ(error_code, 0);
  EXPECT_EQ(seek_char(table, 'T', 0), -1);
  EXPECT_EQ(error_code, 1);
  // The terminator can itself be sought, and its index is the table's length.
  EXPECT_EQ(seek_char(table, 0, 0), 26);
}

class ChangeQuoteTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    open_quote_screens();
    // Text starts at index 1 of a row. The counts leave out the terminating zero, which would end
    // the row early.
    std::memcpy(&quote[0][1], "xax Exe", 7);
    std::memcpy(&quote[6][1], "x", 1);
    std::memcpy(&quote[7][1], "xx", 2);  // the spare row goes through every pass
  }
};

TEST_F(ChangeQuoteTest, AssignAndUndoRestoreAllEightRows) {
  char before[kQuoteRows][kRowSize];
  std::memcpy(before, quote, sizeof quote);
  // The old letter comes first here, whereas change_character takes the new one first.
  change_quote('x', 'P');
  EXPECT_EQ(std::string(&quote[0][1], 7), "PaP EPe");
  EXPECT_EQ(quote[6][1], 'P');
  EXPECT_EQ(std::string(&quote[7][1], 2), "PP");
  // P is not in the original text, so turning each P back to x restores the rows exactly.
  change_quote('P', 'x');
  EXPECT_EQ(std::memcmp(before, quote, sizeof quote), 0);
  change_quote('a', 'a');
  EXPECT_EQ(std::memcmp(before, quote, sizeof quote), 0);
}

TEST_F(ChangeQuoteTest, ClearQuoteUndoesEverySlotAndRedraws) {
  std::memset(abc, ' ', kLetterCount);
  // Table and rows are set by hand to agree, as after two assignments; clear_quote has to undo
  // both.
  abc['x' - 'a'] = 'P';
  abc['a' - 'a'] = 'Q';
  change_quote('x', 'P');
  change_quote('a', 'Q');
  len[0] = 7;
  clear_quote();
  EXPECT_EQ(std::string(abc), std::string(26, ' '));
  EXPECT_EQ(std::string(&quote[0][1], 7), "xax Exe");
  EXPECT_EQ(std::string(&quote[7][1], 2), "xx");
  EXPECT_EQ(screen_text(6, 8, 7), "xax Exe");
  // The recount sees the three x's of row 0 only: row 6 was given no length and the spare row is
  // not tallied.
  EXPECT_EQ(abcs['x' - 'a'], 3);
}

// A capital in the quote's own text cannot be told from a substituted letter.
TEST_F(ChangeQuoteTest, UndoTakesTheQuotesOwnCapitalToo) {
  abc['x' - 'a'] = 'E';
  change_quote('x', 'E');
  change_quote('E', 'x');
  // Assigning gives "EaE EEe"; undoing then turns all four capitals into x, including the E that
  // was there from the start.
  EXPECT_EQ(std::string(&quote[0][1], 7), "xax xxe");
}

}  // namespace
