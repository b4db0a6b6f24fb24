// The entry editor: cursor movement, typing, word wrap and the tally that follows it.
#include "program_fixture.h"

namespace {

// Screen position of the editor's line a, column b: the quote window's interior starts at 5, 7.
constexpr int screen_row(int line) { return 5 + line; }
constexpr int screen_col(int column) { return 7 + column; }

class EditorTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    open_quote_screens();
  }

  // Keys that take the cursor from line 1, column 1 to (line, column).
  void go_to(int line, int column) {
    console.push(bios::kPgUp);
    for (int i = 1; i < line; ++i) console.push(bios::kDown);
    for (int i = 1; i < column; ++i) console.push(bios::kRight);
  }

  // Runs the editor over the keys already scripted, ended by Esc; returns its result.
  int edit() {
    console.push(bios::kEsc);
    return enter_quote();
  }

  void put_line(int line, const char* text) {
    std::memcpy(&quote[line - 1][1], text, std::strlen(text));
  }

  static std::pair<int, int> cursor() {
    return {pc::video().cursor_row - 5, pc::video().cursor_col - 7};
  }
};

struct MoveCase {
  int line, column;
  std::uint16_t key;
  int want_line, want_column;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) {
  return os << "from " << c.line << "," << c.column << " key 0x" << std::hex << c.key << std::dec
            << " want " << c.want_line << "," << c.want_column;
}

class EditorMoveTest : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMoveTest, KeyMovesCursor) {
  const MoveCase& c = GetParam();
  put_line(2, "abc");  // line 2: three letters, then spaces
  quote[3][64] = 'x';  // line 4: a character in its last column
  go_to(c.line, c.column);
  console.push(c.key);
  edit();
  EXPECT_EQ(cursor(), std::make_pair(c.want_line, c.want_column));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorMoveTest,
    ::testing::Values(MoveCase{3, 10, bios::kPgUp, 1, 1}, MoveCase{3, 10, bios::kPgDn, 7, 64},
                      MoveCase{3, 10, bios::kEnd, 3, 64}, MoveCase{3, 10, bios::kUp, 2, 10},
                      MoveCase{1, 10, bios::kUp, 1, 10}, MoveCase{3, 10, bios::kDown, 4, 10},
                      MoveCase{7, 10, bios::kDown, 7, 10}, MoveCase{3, 10, bios::kEnter, 4, 1},
                      MoveCase{7, 10, bios::kEnter, 7, 10}, MoveCase{3, 10, bios::kRight, 3, 11},
                      MoveCase{3, 64, bios::kRight, 4, 1}, MoveCase{7, 64, bios::kRight, 7, 64},
                      MoveCase{3, 10, bios::kTab, 3, 15}, MoveCase{4, 62, bios::kTab, 5, 1},
                      MoveCase{4, 62, bios::kCtrlRight, 5, 1}, MoveCase{7, 62, bios::kTab, 7, 64},
                      MoveCase{3, 10, bios::kLeft, 3, 9}, MoveCase{3, 10, bios::kBackspace, 3, 9},
                      MoveCase{1, 1, bios::kLeft, 1, 1},
                      // Back-scan: just after the last character of the line above.
                      MoveCase{3, 1, bios::kLeft, 2, 4}, MoveCase{3, 1, bios::kBackspace, 2, 4},
                      MoveCase{2, 1, bios::kLeft, 1, 1},   // onto a blank line: column 1
                      MoveCase{5, 1, bios::kLeft, 4, 64},  // a line ending in column 64
                      MoveCase{1, 3, bios::kShiftTab, 1, 1}, MoveCase{2, 3, bios::kShiftTab, 1, 1},
                      MoveCase{3, 3, bios::kShiftTab, 2, 4}, MoveCase{3, 3, bios::kCtrlLeft, 2, 4},
                      MoveCase{3, 10, bios::kShiftTab, 3, 5}, MoveCase{3, 10, bios::kInsert, 3, 10},
                      MoveCase{3, 10, bios::kF10, 3, 10}));

TEST_F(EditorTest, EscAndHomeEndIt) {
  console.push(bios::kEsc);
  EXPECT_EQ(enter_quote(), kStageEnd);
  console.push(bios::kHome);
  EXPECT_EQ(enter_quote(), kStageGoOn);
}

TEST_F(EditorTest, StartShowsTitleHintAndCursorAtLineOneColumnOne) {
  put_line(1, "abc");
  go_to(3, 3);
  edit();
  console.push(bios::kEsc);
  enter_quote();  // every call starts again at line 1, column 1
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen_text(4, 28, 24), "< Enter Quote to Solve >");
  EXPECT_EQ(attr_at(4, 28), 0x1E);
  EXPECT_EQ(screen_text(13, 19, 42), "       Press HOME to start solving.       ");
  EXPECT_EQ(screen_text(6, 8, 3), "abc");
}

TEST_F(EditorTest, TypingStoresLowerCaseEchoesAndRecounts) {
  int counts_seen = 0;
  console.push_text("Qq1,");
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    // The tally follows every stored key: q's entry is at interior row 0, column 36.
    if (counts_seen == 1) {
      EXPECT_EQ(screen_text(17, 9 + 36, 5), " 1 q=");
    } else if (counts_seen == 2) {
      EXPECT_EQ(screen_text(17, 9 + 36, 5), " 2 q=");
    }
    ++counts_seen;
  };
  edit();
  EXPECT_EQ(std::string(&quote[0][1], 4), "qq1,");
  EXPECT_EQ(screen_text(6, 8, 4), "qq1,");
  EXPECT_EQ(len[0], 4);
  EXPECT_EQ(abcs['q' - 'a'], 2);
  EXPECT_EQ(cursor(), std::make_pair(1, 5));
}

TEST_F(EditorTest, ControlCharactersAreStoredAsGlyphsButLineFeedIsNot) {
  console.push({0x2207 /* Ctrl+G */, 0x240A /* Ctrl+J */, 0x1C0A /* Ctrl+Enter */, 0x1F13});
  edit();
  EXPECT_EQ(quote[0][1], 7);
  EXPECT_EQ(quote[0][2], 0x13);
  EXPECT_EQ(quote[0][3], ' ');
  EXPECT_EQ(pc::video().cells[6][8].ch, 7);  // shown, not rung
  EXPECT_EQ(console.bells(), 0);
}

TEST_F(EditorTest, TypingAtLastCellOfLineSevenOverwritesIt) {
  console.push(bios::kPgDn);
  console.push_text("xyz");
  edit();
  EXPECT_EQ(quote[6][64], 'z');
  EXPECT_EQ(quote[6][63], ' ');
  EXPECT_EQ(cursor(), std::make_pair(7, 64));
  EXPECT_EQ(len[6], 64);
}

TEST_F(EditorTest, WordCompletedAtColumn64MovesToNextLine) {
  go_to(1, 60);
  console.push_text("abcde");
  edit();
  EXPECT_EQ(std::string(&quote[0][59], 6), "      ");
  EXPECT_EQ(std::string(&quote[1][0], 7), " abcde ");
  EXPECT_EQ(cursor(), std::make_pair(2, 6));
  EXPECT_EQ(len[1], 5);
  EXPECT_EQ(screen_text(7, 8, 5), "abcde");
  EXPECT_EQ(screen_text(6, 7 + 60, 5), "     ");
  EXPECT_EQ(count_abc(), 5);
}

TEST_F(EditorTest, WrapOverwritesTheStartOfAFilledLine) {
  put_line(2, "zzzzzzzzzz");
  len[1] = 10;
  go_to(1, 62);
  console.push_text("abc");
  edit();
  EXPECT_EQ(std::string(&quote[1][0], 11), " abczzzzzzz");
  EXPECT_EQ(len[1], 10);
}

TEST_F(EditorTest, SpaceInColumn64MovesOnlyItself) {
  go_to(1, 63);
  console.push_text("a ");
  edit();
  EXPECT_EQ(quote[0][63], 'a');
  EXPECT_EQ(quote[1][0], ' ');
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(EditorTest, LineWithoutSpaceWrapsNothing) {
  for (int k = 1; k <= 63; ++k) quote[0][k] = 'x';
  go_to(1, 64);
  console.push_text("y");
  edit();
  EXPECT_EQ(quote[0][64], 'y');
  EXPECT_EQ(quote[0][0], ' ');
  EXPECT_EQ(quote[1][0], ' ');
  EXPECT_EQ(quote[1][1], ' ');
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

// A row from a short or odd quote file ends at a zero byte before its last column. What is typed
// at or past that end becomes part of the row: the screen, the tally and the substitution agree.
struct PastTheEndCase {
  const char* name;
  int line;                      // the line read from the file
  std::string bytes;             // its bytes, a terminator after them
  int start_line, start_column;  // where typing starts
  const char* typed;
  const char* shown;  // `line` from column 1 afterwards
  int counted;        // letters tallied in the whole quote
};

std::ostream& operator<<(std::ostream& os, const PastTheEndCase& c) { return os << c.name; }

class EditorPastTheEndTest : public EditorTest,
                             public ::testing::WithParamInterface<PastTheEndCase> {};

TEST_P(EditorPastTheEndTest, TypedTextIsShownAndCounted) {
  const PastTheEndCase& c = GetParam();
  the_puzzle.take_row(c.line - 1, c.bytes.data(), c.bytes.size());
  the_puzzle.recompute_lengths();
  go_to(c.start_line, c.start_column);
  console.push_text(c.typed);
  edit();
  const std::string shown = c.shown;
  EXPECT_EQ(screen_text(screen_row(c.line), screen_col(1), static_cast<int>(shown.size())), shown);
  EXPECT_EQ(count_abc(), c.counted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorPastTheEndTest,
    ::testing::Values(PastTheEndCase{"AfterAShortRow", 1, " ab", 1, 6, "x", "ab   x", 3},
                      PastTheEndCase{"OverAZeroByte", 1, std::string(" ab\0cd", 6), 1, 3, "k",
                                     "abkcd", 5},
                      PastTheEndCase{"WrappedOverAZeroByte", 2, std::string(" ab\0cd", 6), 1, 61,
                                     "wxyz", "wxyzd", 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
