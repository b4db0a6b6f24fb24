// Start-up: the command line, the first screen and the end of the run.
#include "program_fixture.h"

namespace {

// Runs the whole program on scripted keys and checks its first screen, its choice of video mode
// and the state it leaves behind. Keys are queued before the run starts, and the run ends by Esc
// or Home. What the program draws has to be caught in the on_key_wait hook, because by the time
// run_program returns the screen is blank again.
class StartupTest : public ProgramTest {};

TEST_F(StartupTest, FirstScreenCellByCell) {
  pc::ScreenMemory first{};
  bool seen = false;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    // Only the first wait counts: a copy taken at a later one would replace the opening screen.
    if (!seen) first = s;
    seen = true;
  };
  console.push(bios::kEsc);
  EXPECT_EQ(run_program({}), 0);
  ASSERT_TRUE(seen);
  auto text = [&](int r, int c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(first.cells[r][c + i].ch);
    return s;
  };
  EXPECT_EQ(first.mode, 3);
  // Title bar: frame rows 0 to 2 across the screen.
  EXPECT_EQ(text(0, 0, 2), "\xC9\xCD");
  EXPECT_EQ(text(0, 79, 1), "\xBB");
  EXPECT_EQ(text(2, 0, 1), "\xC8");
  EXPECT_EQ(text(1, 29, 11), "GLYPHWRIGHT");
  EXPECT_EQ(first.cells[1][29].attr, 0x17);
  // Background: dark shade in light blue on cyan.
  EXPECT_EQ(first.cells[3][0].ch, 0xB2);
  EXPECT_EQ(first.cells[3][0].attr, 0x39);
  EXPECT_EQ(first.cells[24][79].ch, 0xB2);
  EXPECT_EQ(first.cells[15][40].attr, 0x39);
  // Quote window: frame rows 4 to 14, columns 6 to 73, yellow on blue.
  EXPECT_EQ(text(4, 6, 1), "\xC9");
  EXPECT_EQ(text(14, 73, 1), "\xBC");
  EXPECT_EQ(first.cells[9][6].ch, 0xBA);
  EXPECT_EQ(first.cells[9][6].attr, 0x1E);
  EXPECT_EQ(first.cells[9][40].attr, 0x17);
  // Tally box: frame rows 16 to 21, columns 8 to 71.
  EXPECT_EQ(text(16, 8, 1), "\xC9");
  EXPECT_EQ(text(21, 71, 1), "\xBC");
  EXPECT_EQ(text(20, 64, 7), "F1=Help");
  // The cursor waits at line 1, column 1 of the quote.
  EXPECT_EQ(first.cursor_row, 6);
  EXPECT_EQ(first.cursor_col, 8);
  EXPECT_TRUE(first.cursor_visible);
  EXPECT_EQ(first.cursor_start, 6);
  EXPECT_EQ(first.cursor_end, 8);
}

TEST_F(StartupTest, EscRestoresTheScreenOfTheModeSwitch) {
  console.push(bios::kEsc);
  EXPECT_EQ(run_program({}), 0);
  EXPECT_TRUE(kit::windows().empty());
  for (auto& row : pc::video().cells)
    for (auto& cell : row) ASSERT_EQ(cell, (pc::Cell{' ', 0x07}));
  EXPECT_EQ(pc::video().cursor_row, 0);
  EXPECT_EQ(pc::video().cursor_col, 0);
}

// No Esc is scripted, so Home alone has to end the run when the quote holds digits and a full stop
// but no letter to solve.
TEST_F(StartupTest, HomeWithoutLettersEndsTheRun) {
  console.push_text("12 .");
  console.push(bios::kHome);
  EXPECT_EQ(run_program({}), 0);
  EXPECT_EQ(console.keys_left(), 0u);
}

// `colours` is what the console can show, `mono` the outcome expected.
struct MonoCase {
  std::vector<std::string> args;
  bool colours;
  bool mono;
};

class MonochromeTest : public ProgramTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(MonochromeTest, SelectsTheVideoMode) {
  console.set_colours(GetParam().colours);
  pc::attach(console);
  // -1 matches no expected value, so a run that never waits for a key fails.
  int mode = -1, background = -1, title_attr = -1;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    mode = s.mode;
    // Character and attribute packed into one number: 0xB2 with 0x39 gives 0xB239.
    background = s.cells[3][0].ch << 8 | s.cells[3][0].attr;
    title_attr = s.cells[1][29].attr;
  };
  console.push(bios::kEsc);
  EXPECT_EQ(run_program(GetParam().args), 0);
  if (GetParam().mono) {
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(background, ' ' << 8 | 0x07);
    EXPECT_EQ(title_attr, 0x07);
    EXPECT_EQ(adapter, 'M');
  } else {
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(background, 0xB2 << 8 | 0x39);
    EXPECT_EQ(title_attr, 0x17);
  }
}

// The switch works in either case and any position, but not with a dash; a console without colours
// gets mode 7 with no switch at all.
INSTANTIATE_TEST_SUITE_P(Arguments, MonochromeTest,
                         ::testing::Values(MonoCase{{}, true, false}, MonoCase{{"/M"}, true, true},
                                           MonoCase{{"/m"}, true, true},
                                           MonoCase{{"-M"}, true, false},
                                           MonoCase{{"x", "/m"}, true, true},
                                           MonoCase{{"/M", "HELP"}, true, true},
                                           MonoCase{{}, false, true}));

TEST_F(StartupTest, ArgumentsAreUpperCasedInPlace) {
  // A std::string gives the upper-casing a buffer it may write to.
  std::string arg = "/m";
  char* argv[] = {const_cast<char*>("korvanex"), arg.data(), nullptr};
  console.push(bios::kEsc);
  // The program may end by throwing ProgramExit; catching it lets the check on arg still run.
  try {
    korvanex_main(2, argv);
  } catch (const pc::ProgramExit&) {
  }
  EXPECT_EQ(arg, "/M");
}

}  // namespace
