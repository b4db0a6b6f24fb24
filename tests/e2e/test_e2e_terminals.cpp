// The terminals people have: 80 x 24, 80 x 23 (a tmux pane), smaller ones, no alternate
// screen, direct colour.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

constexpr int kStripRow = 23;

// In the solving screen of the quote "uryyb": b := O shows, and the strip on row `strip_row`
// loses the O; then Esc ends the program and leaves the terminal as it was.
void assign_b_then_quit(PtyTerminal& term, int strip_row) {
  term.unichar('o');
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(strip_row, 27, "ABCDEFGHIJKLMN PQRSTUVWXYZ")) << term.screen_text();

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
  EXPECT_TRUE(term.cursor_shown_at_end());
}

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
  assign_b_then_quit(term, kStripRow);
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
  assign_b_then_quit(term, kLastRow);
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
    if (std::system(("infocmp " + std::string(name) + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "no terminal description for " << name << " here (Debian: ncurses-term)";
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

// The palette the user set (by a theme's escape sequences) is never reset: terminfo's `oc` is
// OSC 104 on xterm and OSC R on the Linux console.
TEST(Terminals, ThePaletteIsNeverReset) {
  for (const char* type : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(type);
    PtyTerminal term(Launch{.env = {{"TERM", type}}});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    EXPECT_EQ(term.bg(5, 7), kBlue) << "in colour";
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
    EXPECT_EQ(term.output().find("\033]104"), std::string::npos);
    EXPECT_EQ(term.output().find("\033]R"), std::string::npos);
  }
}

// NO_COLOR, set and not empty, asks for the monochrome screen, as /M does.
TEST(Terminals, NoColorGivesTheMonochromeScreen) {
  PtyTerminal term(Launch{.env = {{"NO_COLOR", "1"}}});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.ch(3, 0), U' ') << "the dark-shade background of the colour screen";
  EXPECT_NE(term.bg(5, 7), kBlue);
}

// A terminal's answer to the meta key modes query: each mode's DECRQM state (-1: no answer at
// all, as from a terminal without DECRQM), the device attributes after them as libvterm gives.
std::function<std::string(const std::string&)> meta_modes_answered(int meta, int alt) {
  return [=](const std::string& answer) {
    std::string out = answer;
    for (auto [mode, state] : {std::pair{1036, meta}, std::pair{1039, alt}}) {
      const std::string unknown = "\033[?" + std::to_string(mode) + ";0$y";
      const auto at = out.find(unknown);
      if (at == std::string::npos) continue;
      out.replace(
          at, unknown.size(),
          state < 0 ? "" : "\033[?" + std::to_string(mode) + ";" + std::to_string(state) + "$y");
    }
    return out;
  };
}

// Alt sends an Esc prefix while the program runs, where the terminal has the modes that make it
// do so and they are off; they are put back on every end, a crash included.
TEST(Terminals, MetaKeyModesOnWhileRunningAndPutBackOnEveryEnd) {
  constexpr const char* kMetaOn = "\033[?1036h";
  constexpr const char* kMetaOff = "\033[?1036l";
  constexpr const char* kAltOn = "\033[?1039h";
  constexpr const char* kAltOff = "\033[?1039l";
  struct Case {
    const char* terminal;
    const char* term;
    int meta, alt;  // DECRQM states the terminal answers (0 libvterm's own: not recognised)
    bool meta_set, alt_set;
  };
  const Case cases[] = {
      {"xterm's defaults: both reset", "xterm-256color", 2, 2, true, true},
      {"metaSendsEscape already on", "xterm-256color", 1, 2, false, true},
      {"fixed either way", "xterm-256color", 3, 4, false, false},
      {"modes it does not know", "xterm-256color", 0, 0, false, false},
      {"no DECRQM, xterm by terminfo", "xterm-256color", -1, -1, true, true},
      {"no DECRQM, not xterm-like", "screen", -1, -1, false, false},
      {"not xterm by terminfo, but it answers", "screen", 2, 0, true, false},
  };
  for (const Case& c : cases) {
    for (int signal : {0, SIGTERM, SIGSEGV}) {
      SCOPED_TRACE(testing::Message()
                   << c.terminal << ", ended by " << (signal ? strsignal(signal) : "Esc"));
      PtyTerminal term(
          Launch{.env = {{"TERM", c.term}}, .answer = meta_modes_answered(c.meta, c.alt)});
      ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
      const std::string& out = term.output();
      EXPECT_NE(out.find("\033[?1036$p\033[?1039$p\033[c"), std::string::npos) << "the query";
      EXPECT_EQ(out.find(kMetaOn) != std::string::npos, c.meta_set);
      EXPECT_EQ(out.find(kAltOn) != std::string::npos, c.alt_set);
      EXPECT_EQ(out.find("\033[?1034h"), std::string::npos) << "eight-bit input is not asked for";
      if (signal == 0)
        term.key(VTERM_KEY_ESCAPE);
      else
        term.kill(signal);
      ExitStatus status = term.wait_exit();
      EXPECT_TRUE(signal ? status.signalled && status.signal == signal
                         : status.exited && status.code == 0)
          << status;
      const std::string& all = term.output();
      const auto after = [&](const char* on, const char* off) {
        const auto last_on = all.rfind(on);
        return last_on != std::string::npos && all.find(off, last_on) != std::string::npos;
      };
      EXPECT_EQ(after(kMetaOn, kMetaOff), c.meta_set) << "1036 put back";
      EXPECT_EQ(after(kAltOn, kAltOff), c.alt_set) << "1039 put back";
      EXPECT_EQ(all.find(kMetaOff) != std::string::npos, c.meta_set) << "1036 left alone";
      EXPECT_EQ(all.find(kAltOff) != std::string::npos, c.alt_set) << "1039 left alone";
      EXPECT_TRUE(term.termios_restored());
    }
  }
}

TEST(Terminals, MetaKeyModesOffWhileSuspendedAndOnAgainAfter) {
  PtyTerminal term(Launch{.as_job = true, .answer = meta_modes_answered(2, 2)});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  // Whether a mode's last switch was on.
  auto on = [&](const char* mode) {
    const std::string& out = term.output();
    const auto last_on = out.rfind(std::string("\033[?") + mode + "h");
    const auto last_off = out.rfind(std::string("\033[?") + mode + "l");
    return last_on != std::string::npos && (last_off == std::string::npos || last_off < last_on);
  };
  EXPECT_TRUE(on("1036") && on("1039"));
  term.send_keys("\x1A");
  ASSERT_TRUE(term.wait_for([&] { return term.foreground_stopped(); })) << term.screen_text();
  term.pass(50ms);
  EXPECT_FALSE(on("1036") || on("1039")) << "left on while suspended";
  term.kill_foreground(SIGCONT);
  ASSERT_TRUE(term.wait_for([&] { return term.alt_screen() && on("1036") && on("1039"); }))
      << "not on again";
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_FALSE(on("1036") || on("1039"));
}

}  // namespace
}  // namespace e2e
