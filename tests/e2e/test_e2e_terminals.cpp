// The terminals people have: 80 x 24, smaller ones, no alternate screen, direct colour.
#include <gtest/gtest.h>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

constexpr int kStripRow = 23;

bool help_page_one(PtyTerminal& term) {
  return term.text(0, 25, 29) == "< KORVANEX    by .. Dorvane >" &&
         term.text(2, 2, 49) == "Command Line :  KORVANEX [/Q=QUOTENAME] [/M] [/?]";
}

bool help_page_two(PtyTerminal& term) {
  return term.text(0, 25, 29) == "< KORVANEX    by .. Dorvane >" &&
         term.text(2, 2, 12) == "KORVANEX.EXE";
}

// The help window's last text row and its bottom border, which in 24 rows takes the place of
// the empty row beneath the text.
bool help_closed_at_the_bottom(PtyTerminal& term) {
  return term.ch(23, 0) == U'╚' && term.ch(23, 79) == U'╝' && term.ch(23, 40) == U'═' &&
         term.ch(22, 0) == U'║' && term.ch(22, 79) == U'║';
}

TEST(Terminals, EveryScreenWorksAt80x24) {
  PtyTerminal term(Launch{.rows = 24});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.ch(0, 0), U'╔') << "PC row 0 on the top row";
  EXPECT_EQ(term.ch(23, 0), U'▓') << "row 23 holds the background";
  EXPECT_EQ(term.bg(23, 0), kCyan);

  term.type("uryyb");
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(18, 9, " 1 b=  ")) << term.screen_text();

  // Help from the editor: its text whole, its frame closed on the last row.
  term.function_key(1);
  ASSERT_TRUE(term.wait_for([&] { return help_page_one(term) && help_closed_at_the_bottom(term); }))
      << term.screen_text();
  term.unichar('x');
  ASSERT_TRUE(term.wait_for([&] { return help_page_two(term) && help_closed_at_the_bottom(term); }))
      << term.screen_text();
  EXPECT_EQ(term.text(22, 2, 12), "the program.") << "the last line of text\n"
                                                  << term.screen_text();
  term.unichar('x');
  ASSERT_TRUE(term.wait_for([&] {
    return term.text(6, 8, 5) == "uryyb" && term.ch(23, 0) == U'▓' &&
           term.cursor() == quote_cell(1, 6);
  })) << term.screen_text();

  // Solving, with the strip on the last row.
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) << term.screen_text();
  EXPECT_EQ(term.fg(kStripRow, 27), kBlue);
  EXPECT_EQ(term.bg(kStripRow, 27), kCyan);
  term.unichar('o');  // b -> O
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJKLMN PQRSTUVWXYZ")) << term.screen_text();

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
  EXPECT_TRUE(term.cursor_shown_at_end());
}

TEST(Terminals, TooSmallSaysSoAndEscEnds) {
  PtyTerminal term(Launch{.rows = 20, .cols = 60});
  ASSERT_TRUE(term.wait_for([&] {
    const std::string text = term.screen_text();
    return text.find("at least 80 x 24") != std::string::npos &&
           text.find("Esc ends the program.") != std::string::npos;
  })) << term.screen_text();
  term.type("x");  // other keys do nothing
  term.key(VTERM_KEY_ENTER);
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status << "\n" << term.screen_text();
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
  EXPECT_TRUE(term.cursor_shown_at_end());
}

TEST(Terminals, WithoutAnAlternateScreenTheEndLeavesItBlank) {
  PtyTerminal term(Launch{.env = {{"TERM", "linux"}}});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_EQ(term.screen_text().find_first_not_of(" \n"), std::string::npos)
      << "something left behind:\n"
      << term.screen_text();
  EXPECT_EQ(term.cursor(), (Position{0, 0}));
}

TEST(Terminals, DirectColourShowsThePalettesColours) {
  // libvterm 0.1.4 misreads xterm-direct's colon form (38:2::R:G:B, an empty colour space), so
  // the screen is checked under konsole-direct's 38;2;R;G;B and xterm-direct's bytes directly.
  for (const char* name : {"konsole-direct", "xterm-direct"}) {
    SCOPED_TRACE(name);
    PtyTerminal term(Launch{.env = {{"TERM", name}}});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    if (std::string(name) == "xterm-direct") {
      EXPECT_NE(term.output().find("\033[38:2::255:255:85m"), std::string::npos) << "yellow";
      EXPECT_NE(term.output().find("\033[48:2::0:0:170m"), std::string::npos) << "blue";
      continue;
    }
    EXPECT_EQ(term.fg_rgb(4, 6), 0xFFFF55) << "the quote window's frame is yellow";
    EXPECT_EQ(term.bg_rgb(4, 6), 0x0000AA) << "on blue";
    EXPECT_EQ(term.fg_rgb(3, 0), 0x5555FF) << "the background shade is light blue";
    EXPECT_EQ(term.bg_rgb(3, 0), 0x00AAAA) << "on cyan";
  }
}

}  // namespace
}  // namespace e2e
