// The help screen: its two pages, the keys that turn them, and the screen it leaves behind.
#include <cstdio>
#include <string>
#include <vector>

#include "help/help.h"
#include "program_fixture.h"
#include "puzzle/assist.h"
#include "screen_dump.h"

namespace {

// This is compared with the whole screen, so frame, title and blank rows must all match. Each row
// ends in the newline that text_region adds.
const char* const kPageOne =
    "╔════════════════════════< KORVANEX    by .. Dorvane >═════════════════════════╗\n"
    "║                                                                              ║\n"
    "║ Command Line :  KORVANEX [/Q=QUOTENAME] [/M] [/?]                            ║\n"
    "║                                                                              ║\n"
    "║          /Q  = Name of previously saved quote                                ║\n"
    "║          /M  = Use Monochrome Mode                                           ║\n"
    "║          /?  = Help                                                          ║\n"
    "║                                                                              ║\n"
    "║ Function Keys in use :                           Active During               ║\n"
    "║                                                                              ║\n"
    "║          F1  = Help Screen                       Enter Quote, Solve Quote    ║\n"
    "║          F3  = Clear Current Letter Settings     Solve Quote                 ║\n"
    "║          F7  = Save Quote (Current Directory)    Solve Quote                 ║\n"
    "║          F10 = Re-Edit Quote                     Solve Quote                 ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n";

// The title is 29 characters long and centred in 80 columns: (80 - 29) / 2 rounds down to 25.
constexpr int kTitleCol = 25, kTitleLength = 29;

// Screen memory with the cursor, so that two screens compare as a person would see them.
std::string seen(const pc::ScreenMemory& s) {
  char cursor[64];
  std::snprintf(cursor, sizeof cursor, "cursor %d, %d %s\n", s.cursor_row, s.cursor_col,
                s.cursor_visible ? "shown" : "hidden");
  return dump_screen(s) + cursor;
}

// The title on the top row marks a help page but does not tell which one, so tests that care about
// the page look at the text as well.
bool is_help(const pc::ScreenMemory& s) {
  return text_region(s, 0, kTitleCol, 1, kTitleLength) == "< KORVANEX    by .. Dorvane >\n";
}

// Drives the help from the key-wait callback: the program under test runs straight through, and
// what it showed is examined afterwards. An entry in waits is the screen before the keys of the
// same index were typed.
class HelpTest : public ProgramTest {
 protected:
  // At each wait for a key the screen is kept and the next group of keys is typed; a group of
  // two stands for keys typed faster than the program reads them.
  void type_at_each_wait(std::vector<std::vector<std::uint16_t>> groups) {
    groups_ = std::move(groups);
    // Starting over here lets one test call this again for each of its cases.
    next_ = 0;
    waits.clear();
    windows_at_wait.clear();
    console.on_key_wait = [this](const pc::ScreenMemory& s) {
      // The screen is kept before the keys are pushed, so it shows what the user would be looking
      // at when pressing them. Once the groups are used up, waits are still recorded but nothing
      // more is typed.
      waits.push_back(s);
      windows_at_wait.push_back(kit::windows().size());
      if (next_ < groups_.size())
        for (auto key : groups_[next_++]) console.push(key);
    };
  }

  std::vector<pc::ScreenMemory> waits;
  // Filled together with waits, so the same index in both describes the same moment.
  std::vector<std::size_t> windows_at_wait;

 private:
  std::vector<std::vector<std::uint16_t>> groups_;
  std::size_t next_ = 0;
};

TEST_F(HelpTest, PageOneListsTheOptionsAndKeys) {
  open_quote_screens();
  // One key turns page one and the other closes page two, so two waits mean that each page stopped
  // once for a key.
  type_at_each_wait({{'a'}, {'b'}});
  helper(assist_mode);
  ASSERT_EQ(waits.size(), 2u);
  const pc::ScreenMemory& page = waits[0];
  EXPECT_EQ(text_region(page, 0, 0, pc::kRows, pc::kCols), kPageOne) << dump_screen(page);
  for (int r = 0; r < pc::kRows; ++r) {
    for (int c = 0; c < pc::kCols; ++c) {
      // The title lies in the top row and so counts as frame. ASSERT stops at the first wrong cell
      // instead of reporting the whole screen.
      bool frame = r == 0 || r == pc::kRows - 1 || c == 0 || c == pc::kCols - 1;
      ASSERT_EQ(page.cells[r][c].attr, frame ? 0x1E : 0x17) << "cell " << r << ", " << c;
    }
  }
}

TEST_F(HelpTest, PageTwoProseKeepsItsLayout) {
  open_quote_screens();
  type_at_each_wait({{'a'}, {'b'}});
  helper(assist_mode);
  ASSERT_EQ(waits.size(), 2u);
  const pc::ScreenMemory& page = waits[1];
  ASSERT_TRUE(is_help(page)) << dump_screen(page);
  std::string prose;
  // The interior is 23 rows of 78 columns inside the frame, so interior row 0 is screen row 1.
  for (int row = 0; row < 23; ++row) {
    std::string line = text_region(page, row + 1, 1, 1, 78);
    // Removes the newline added by text_region, leaving exactly the 78 cells.
    line.pop_back();
    SCOPED_TRACE(testing::Message() << "interior row " << row << ": '" << line << "'");
    bool blank = row == 0 || row == 4 || row == 12 || row == 22;
    if (blank) {
      EXPECT_EQ(line, std::string(78, ' '));
      continue;
    }
    EXPECT_EQ(line[0], ' ') << "indented by one space";
    EXPECT_NE(line[1], ' ');
    // Cells 74 to 77 must be blank; the limit of 74 includes the space that indents the line.
    EXPECT_EQ(line.substr(74), "    ") << "at most 74 characters";
    // Rows are joined with their trailing blanks, so a key name broken across two rows would not
    // be found below.
    prose += line;
  }
  for (const char* key : {"PAGE_UP", "PAGE_DOWN", "HOME", "ESCape"})
    EXPECT_NE(prose.find(key), std::string::npos) << key;
}

TEST_F(HelpTest, TheAssistModeAddsAPageOfItsKeysAndOneOfPuzzles) {
  open_quote_screens();
  assist_mode = true;
  // Assist mode brings two more pages, so four keys are needed: three to turn pages and one to
  // close the help.
  type_at_each_wait({{'a'}, {'b'}, {'c'}, {'d'}});
  helper(assist_mode);
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(text_region(waits[0], 0, 0, pc::kRows, pc::kCols), kPageOne) << "page one as ever";
  const std::string page = text_region(waits[2], 1, 1, 23, 78);
  for (const char* key : {"/A", "/R", "--solves", "F2", "F4", "END", "ALT+x", "BACKSPACE", "MOUSE"})
    EXPECT_NE(page.find(key), std::string::npos) << key << "\n" << page;
  const std::string puzzles = text_region(waits[3], 1, 1, 23, 78);
  for (const char* word : {"/N", "/N=K1", "/N=P", "/D", "KORVANEX_QUOTES", "fortunes-min"})
    EXPECT_NE(puzzles.find(word), std::string::npos) << word << "\n" << puzzles;
  // The two windows are those of the quote screens that were open before the help was called.
  EXPECT_EQ(kit::windows().size(), 2u) << "the help window closed after the fourth page";
}

// The help can be called from both working screens; F1 in it only turns the page, and it
// leaves the screen exactly as it found it.
TEST_F(HelpTest, FromEitherScreenTurnsWithF1AndRestoresTheScreen) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint16_t>> before;  // keys up to the screen that calls help
  };
  const Case cases[] = {
      {"entry editor", {{'q'}, {bios::kDown}}},
      {"solving screen", {{'u'}, {'r'}, {bios::kHome}, {bios::kDown}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits.clear();
    windows_at_wait.clear();
    // The cases share one fixture object, so windows, console and program state are set back
    // before the program is run again from its start.
    kit::reset();
    pc::attach(console);
    reset_program_state();
    auto groups = c.before;
    // The first F1 opens the help, the second turns to page two, the third closes it, and Esc then
    // ends the program.
    for (auto key : {bios::kF1, bios::kF1, bios::kF1, bios::kEsc}) groups.push_back({key});
    type_at_each_wait(groups);
    EXPECT_EQ(run_program({}), 0);
    // For the entry editor k is 2: F1 is pressed at wait 2, the pages are waits 3 and 4, and wait
    // 5 is the editor again, which makes six waits, or k + 4.
    std::size_t k = c.before.size();  // the wait at which F1 is pressed
    ASSERT_EQ(waits.size(), k + 4);
    EXPECT_FALSE(is_help(waits[k]));
    EXPECT_EQ(text_region(waits[k + 1], 0, 0, pc::kRows, pc::kCols), kPageOne);
    EXPECT_TRUE(is_help(waits[k + 2]));
    // Both pages carry the same title, so the second is told from the first by the text in row 2.
    EXPECT_NE(text_region(waits[k + 2], 2, 0, 1, 80), text_region(waits[k + 1], 2, 0, 1, 80))
        << "page two";
    EXPECT_EQ(windows_at_wait[k + 1], windows_at_wait[k] + 1);
    EXPECT_EQ(windows_at_wait[k + 2], windows_at_wait[k] + 1) << "help is open once only";
    // The cursor is part of this comparison, so its place and visibility must come back along with
    // the cells.
    EXPECT_EQ(seen(waits[k + 3]), seen(waits[k]));
  }
}

// Both codes of an extended key are read, and so is a key typed ahead on the same page. The
// cells beneath come back as they were; the caller puts its own cursor back.
TEST_F(HelpTest, KeysThatTurnThePagesLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint16_t>> groups;
  };
  // In the last case b is typed while page one is up and must be used up with a. If it were left
  // over, it would turn page two without a wait and there would be one wait instead of two.
  const Case cases[] = {
      {"extended keys", {{bios::kDown}, {bios::kF10}}},
      {"Home and Esc", {{bios::kHome}, {bios::kEsc}}},
      {"two quick keys on page one", {{'a', 'b'}, {'c'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits.clear();
    kit::reset();
    pc::attach(console);
    open_quote_screens();
    const std::string before = dump_screen(pc::video());
    type_at_each_wait(c.groups);
    helper(assist_mode);
    ASSERT_EQ(waits.size(), 2u) << "one wait for each page";
    EXPECT_EQ(text_region(waits[0], 0, 0, pc::kRows, pc::kCols), kPageOne);
    EXPECT_TRUE(is_help(waits[1]));
    EXPECT_EQ(console.keys_left(), 0u);
    // An extended key reaches a DOS program as two codes, a zero and then a scan code. Reading
    // just the first would leave the second behind, to be taken for a key by whoever reads next.
    EXPECT_FALSE(pc::dos_kbhit()) << "a code was left for the next reader";
    EXPECT_EQ(dump_screen(pc::video()), before);
  }
}

TEST_F(HelpTest, MonochromeShowsTextNormalAndBorderAndTitleBright) {
  // Colours are switched off before the console is attached again, and mode 7, the PC's monochrome
  // text mode, is set before the windows are initialised.
  console.set_colours(false);
  pc::attach(console);
  v_smode(7);
  wn_init();
  type_at_each_wait({{'a'}, {'b'}});
  helper(assist_mode);
  ASSERT_EQ(waits.size(), 2u);
  for (const pc::ScreenMemory& page : waits) {
    EXPECT_EQ(page.cells[0][0].attr, 0x0F);
    // Two columns into the title is the first letter of the name. Bright 0x0F differs from normal
    // 0x07 in the intensity bit alone.
    EXPECT_EQ(page.cells[0][kTitleCol + 2].attr, 0x0F) << "title";
    EXPECT_EQ(page.cells[24][79].attr, 0x0F);
    EXPECT_EQ(page.cells[2][1].attr, 0x07);
    EXPECT_EQ(page.cells[2][2].attr, 0x07) << "text";
  }
}

// A help word as the first argument plays the splash and then the help, and start-up goes on.
TEST_F(HelpTest, HelpWordFirstShowsSplashThenHelp) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  // The word is matched in any case and must be the whole first argument: "helpme" and "/?x" fail,
  // and so does HELP after /M.
  const Case cases[] = {
      {{"help"}, true},    {{"HELP"}, true}, {{"/Help"}, true},    {{"/h"}, true},
      {{"/?"}, true},      {{"?"}, true},    {{"/?", "/M"}, true}, {{"/M", "HELP"}, false},
      {{"helpme"}, false}, {{"-h"}, false},  {{"/?x"}, false},     {{}, false},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    SCOPED_TRACE("arguments: " + name);
    waits.clear();
    kit::reset();
    pc::attach(console);
    reset_program_state();
    bool presented = false;
    // The splash is looked for in the frames drawn because it does not stop for a key and so never
    // appears among the waits.
    console.on_frame = [&](const pc::ScreenMemory& s) {
      if (text_region(s, 0, 0, pc::kRows, pc::kCols).find("Presenting") != std::string::npos)
        presented = true;
    };
    // Any key for each help page, then Esc in the entry editor.
    type_at_each_wait(c.help ? std::vector<std::vector<std::uint16_t>>{{'x'}, {'y'}, {bios::kEsc}}
                             : std::vector<std::vector<std::uint16_t>>{{bios::kEsc}});
    EXPECT_EQ(run_program(c.args), 0);
    EXPECT_EQ(presented, c.help);
    // Three waits are the two help pages and the entry editor; without help the editor's is the
    // only one.
    ASSERT_EQ(waits.size(), c.help ? 3u : 1u);
    if (c.help) {
      EXPECT_EQ(text_region(waits[0], 0, 0, pc::kRows, pc::kCols), kPageOne);
      EXPECT_TRUE(is_help(waits[1]));
    }
    EXPECT_EQ(text_region(waits.back(), 1, 29, 1, 11), "GLYPHWRIGHT\n") << "the entry screen";
    EXPECT_FALSE(is_help(waits.back()));
  }
}

}  // namespace
