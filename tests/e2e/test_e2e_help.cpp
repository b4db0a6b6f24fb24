// The opening splash and the help screen in the terminal: what a person sees, and the keys that
// skip the pauses or quit.
#include <gtest/gtest.h>

#include <string>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

constexpr int kRed = 1;
constexpr int kDarkGrey = 8;
constexpr int kBrightWhite = 15;

// The first box at its place: "Presenting" red on light grey inside a dark grey frame.
bool first_box_in_place(const PtyTerminal& term) {
  return term.text(12, 23, 10) == "Presenting" && term.ch(10, 20) == U'╔' &&
         term.ch(14, 37) == U'╝';
}

bool second_box_in_place(const PtyTerminal& term) {
  return term.text(9, 45, 3) == "The" && term.text(11, 48, 11) == "GLYPHWRIGHT" &&
         term.text(14, 51, 13) == "by .. Dorvane" && term.ch(7, 42) == U'╔' &&
         term.ch(17, 73) == U'╝';
}

bool help_page_one(const PtyTerminal& term) {
  return term.text(0, 25, 29) == "< KORVANEX    by .. Dorvane >" &&
         term.text(2, 2, 49) == "Command Line :  KORVANEX [/Q=QUOTENAME] [/M] [/?]";
}

bool help_page_two(const PtyTerminal& term) {
  return term.text(0, 25, 29) == "< KORVANEX    by .. Dorvane >" &&
         term.text(2, 2, 12) == "KORVANEX.EXE";
}

TEST(Help, SplashThenHelpThenTheEntryScreen) {
  PtyTerminal term(Launch{.args = {"help"}});
  ASSERT_TRUE(term.wait_for([&] { return first_box_in_place(term); })) << term.screen_text();
  EXPECT_EQ(term.fg(12, 23), kRed);
  EXPECT_EQ(term.bg(12, 23), kLightGrey);
  EXPECT_EQ(term.fg(10, 20), kDarkGrey);

  ASSERT_TRUE(term.wait_for([&] { return second_box_in_place(term); })) << term.screen_text();
  EXPECT_TRUE(first_box_in_place(term)) << "the first box shows whole behind the second\n"
                                        << term.screen_text();
  EXPECT_EQ(term.fg(11, 48), kBrightWhite);
  EXPECT_EQ(term.bg(11, 48), kRed);
  EXPECT_EQ(term.fg(7, 42), kLightGrey);

  // The five-second pause, then the help.
  ASSERT_TRUE(term.wait_for([&] { return help_page_one(term); }, 10s)) << term.screen_text();
  EXPECT_EQ(term.fg(0, 25), kYellow);
  EXPECT_EQ(term.bg(0, 25), kBlue);
  EXPECT_EQ(term.fg(2, 2), kLightGrey);
  term.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.wait_for([&] { return help_page_two(term); })) << term.screen_text();
  term.function_key(1);
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();

  // F1 in the editor shows the help again; two keys bring the editor back as it was.
  term.type("k");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == quote_cell(1, 2); }));
  const std::string before = term.screen_text();
  term.function_key(1);
  ASSERT_TRUE(term.wait_for([&] { return help_page_one(term); })) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_for([&] { return help_page_two(term); })) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_for([&] {
    return term.screen_text() == before && term.cursor() == quote_cell(1, 2);
  })) << term.screen_text();

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

TEST(Help, CtrlASkipsEachPause) {
  PtyTerminal term(Launch{.args = {"/?"}});
  ASSERT_TRUE(term.wait_for([&] { return first_box_in_place(term); })) << term.screen_text();
  term.send_keys("\x01");
  ASSERT_TRUE(term.wait_for([&] { return second_box_in_place(term); })) << term.screen_text();
  term.send_keys("\x01");
  // Well before the five seconds the pause would otherwise last.
  EXPECT_TRUE(term.wait_for([&] { return help_page_one(term); }, 2500ms)) << term.screen_text();
}

TEST(Help, CtrlCDuringTheSplashEndsWithStatusZero) {
  PtyTerminal term(Launch{.args = {"HELP"}});
  ASSERT_TRUE(term.wait_for([&] { return first_box_in_place(term); })) << term.screen_text();
  term.send_keys("\x03");
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
  EXPECT_TRUE(term.left_alt_screen()) << "still on the alternate screen";
  EXPECT_TRUE(term.cursor_shown_at_end()) << "cursor left hidden";
}

TEST(Help, HelpWordNotFirstShowsNoHelpButTakesEffect) {
  PtyTerminal term(Launch{.args = {"/M", "HELP"}});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.output().find("Presenting"), std::string::npos);
  EXPECT_EQ(term.output().find("Command Line"), std::string::npos);
  // Monochrome: a plain background where colour shows the dark-shade pattern.
  EXPECT_EQ(term.ch(3, 0), U' ');
  EXPECT_EQ(term.ch(24, 79), U' ');
  EXPECT_NE(term.bg(5, 7), kBlue);
}

}  // namespace
}  // namespace e2e
