// The terminals people have: 80 x 24, 80 x 23 (a tmux pane), smaller ones, no alternate
// screen, direct colour.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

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

// In 23 rows PC rows 22 and 24 are left out, and under the help window its empty first and last
// interior rows: terminal row 22 shows the strip, or the help window's bottom border.
TEST(Terminals, EveryScreenWorksAt80x23) {
  constexpr int kLastRow = 22;
  PtyTerminal term(Launch{.rows = 23});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.text(21, 8, 1), "╚") << "the tally's bottom border\n" << term.screen_text();
  EXPECT_EQ(term.ch(kLastRow, 0), U'▓');

  term.type("uryyb");
  ASSERT_TRUE(term.wait_text(18, 9, " 1 b=  ")) << term.screen_text();

  term.function_key(1);
  auto help_whole = [&](const char* first, const char* last) {
    return term.text(0, 25, 29) == "< KORVANEX    by .. Dorvane >" &&
           term.text(1, 2, 13) == first && term.text(21, 2, 12) == last &&
           term.ch(kLastRow, 0) == U'╚' && term.ch(kLastRow, 79) == U'╝';
  };
  ASSERT_TRUE(term.wait_for([&] { return help_whole("Command Line ", "            "); }))
      << term.screen_text();
  term.unichar('x');
  ASSERT_TRUE(term.wait_for([&] { return help_whole("KORVANEX.EXE ", "the program."); }))
      << term.screen_text();
  term.unichar('x');
  ASSERT_TRUE(term.wait_for([&] {
    return term.text(6, 8, 5) == "uryyb" && term.ch(kLastRow, 0) == U'▓' &&
           term.cursor() == quote_cell(1, 6);
  })) << term.screen_text();

  // Solving: the strip on the last row, right beneath the tally.
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(kLastRow, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) << term.screen_text();
  term.unichar('o');  // b -> O
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(kLastRow, 27, "ABCDEFGHIJKLMN PQRSTUVWXYZ")) << term.screen_text();

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
  EXPECT_TRUE(term.cursor_shown_at_end());
}

TEST(Terminals, TooSmallSaysSoIgnoresKeysAndEscEnds) {
  PtyTerminal term(Launch{.rows = 20, .cols = 60});
  auto shows = [&](const std::string& text) {
    return term.wait_for([&] { return term.screen_text().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shows("KORVANEX needs a terminal of at least 80 x 23 characters."))
      << term.screen_text();
  EXPECT_TRUE(shows("This one has 60 x 20.")) << term.screen_text();
  EXPECT_TRUE(shows("Esc ends the program.")) << term.screen_text();

  term.type("x");  // other keys do nothing
  term.key(VTERM_KEY_ENTER);
  // Still too small: the keys, sent before, are read by the time this is handled.
  term.resize(21, 61);
  ASSERT_TRUE(shows("This one has 61 x 21.")) << term.screen_text();
  // Large enough: the program carries on, with nothing typed.
  term.resize(24, 80);
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.text(6, 7, 3), "   ") << term.screen_text();

  term.resize(20, 60);
  ASSERT_TRUE(shows("This one has 60 x 20.")) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status << "\n" << term.screen_text();
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
  EXPECT_TRUE(term.cursor_shown_at_end());
}

TEST(Terminals, WithoutAnAlternateScreenEveryEndLeavesItBlank) {
  struct Case {
    const char* how;
    int signal;  // 0: a key
  };
  for (const Case& c : {Case{"Esc", 0}, Case{"Ctrl+C in the splash", 0}, Case{"SIGTERM", SIGTERM},
                        Case{"SIGSEGV", SIGSEGV}}) {
    SCOPED_TRACE(c.how);
    const bool splash = std::string(c.how).ends_with("splash");
    PtyTerminal term(
        Launch{.args = splash ? std::vector<std::string>{"/?"} : std::vector<std::string>{},
               .env = {{"TERM", "linux"}}});
    if (splash) {
      ASSERT_TRUE(term.wait_for([&] { return term.text(12, 23, 10) == "Presenting"; }))
          << term.screen_text();
      term.send_keys("\x03");
    } else {
      ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
      if (c.signal == 0)
        term.key(VTERM_KEY_ESCAPE);
      else
        term.kill(c.signal);
    }
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(c.signal ? status.signalled && status.signal == c.signal
                         : status.exited && status.code == 0)
        << status;
    EXPECT_EQ(term.screen_text().find_first_not_of(" \n"), std::string::npos)
        << "something left behind:\n"
        << term.screen_text();
    EXPECT_EQ(term.cursor(), (Position{0, 0}));
    EXPECT_TRUE(term.termios_restored());
  }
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

// xterm's terminfo resets the shape with Se, a steady block; DECSCUSR 0 is the user's own.
TEST(Terminals, CursorShapeIsPutBackToTheTerminalsDefault) {
  const std::string underline = "\033[4 q", reset = "\033[0 q";
  PtyTerminal term(Launch{.env = {{"TERM", "xterm"}}});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  ASSERT_TRUE(term.wait_for([&] { return term.output().find(underline) != std::string::npos; }));

  // Suspended (the stop itself is discarded for a session leader): the shape goes back, and
  // comes again when the program carries on.
  term.kill(SIGTSTP);
  ASSERT_TRUE(term.wait_for([&] {
    const std::size_t back = term.output().find(reset);
    return back != std::string::npos && term.output().find(underline, back) != std::string::npos;
  })) << "shape not put back while suspended";

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  const std::string& out = term.output();
  EXPECT_GT(out.rfind(reset), out.rfind(underline)) << "the shape left changed";
  EXPECT_EQ(out.find("\033[2 q"), std::string::npos) << "a steady block forced on the user";
}

}  // namespace
}  // namespace e2e
