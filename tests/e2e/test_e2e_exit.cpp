// How the program ends: its exit status, and the terminal put back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

TEST(Exit, EndsByEscOrSignalAndPutsTheTerminalBack) {
  struct Case {
    const char* how;
    int signal;  // 0: the Esc key
  };
  // Every signal that ends a process by default and can be caught puts the terminal back: the
  // requests to end, the crashes, and the rest (timers, user signals, limits, traps). Esc
  // pressed twice ends the program as one Esc does.
  for (const Case& c :
       {Case{"Esc", 0}, Case{"Esc Esc", -1}, Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP},
        Case{"SIGINT", SIGINT}, Case{"SIGSEGV", SIGSEGV}, Case{"SIGUSR1", SIGUSR1},
        Case{"SIGALRM", SIGALRM}, Case{"SIGXCPU", SIGXCPU}, Case{"SIGSYS", SIGSYS}}) {
    SCOPED_TRACE(c.how);
    PtyTerminal term;
    // Mouse reporting left on, as by another program: the end turns it off.
    term.garble("\033[?1000h\033[?1006h");
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    if (c.signal == 0)
      term.key(VTERM_KEY_ESCAPE);
    else if (c.signal < 0)
      term.send_keys("\033\033");
    else
      term.kill(c.signal);
    ExitStatus status = term.wait_exit();
    if (c.signal <= 0)
      EXPECT_TRUE(status.exited && status.code == 0) << status;
    else
      EXPECT_TRUE(status.signalled && status.signal == c.signal) << status;
    EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
    EXPECT_TRUE(term.left_alt_screen()) << "still on the alternate screen";
    EXPECT_TRUE(term.cursor_shown_at_end()) << "cursor left hidden";
    EXPECT_TRUE(term.paste_mode_off_at_end()) << "bracketed paste left on";
    EXPECT_FALSE(term.mouse_reporting()) << "mouse reporting left on";
  }
}

// Requests to end that keep coming while the terminal is being put back (as from a supervisor
// sending SIGTERM in a loop) do not cut the restore short.
TEST(Exit, RepeatedSignalsDuringTheRestoreLeaveTheTerminalPutBack) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    PtyTerminal term;
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    std::atomic<bool> ended{false};
    std::thread sender([&] {
      while (!ended.load()) term.kill_foreground(SIGTERM);
    });
    ExitStatus status = term.wait_exit();
    ended.store(true);
    sender.join();
    EXPECT_TRUE(status.signalled && status.signal == SIGTERM) << status;
    EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
    EXPECT_TRUE(term.left_alt_screen()) << "still on the alternate screen";
  }
}

TEST(Exit, RefusesToRunWithoutAUsableTerminal) {
  for (bool stdin_terminal : {false, true}) {
    SCOPED_TRACE(stdin_terminal ? "stdin a terminal, stdout a pipe" : "stdin /dev/null");
    PlainRun run = run_plain({}, stdin_terminal);
    EXPECT_TRUE(run.status.exited && run.status.code == 3) << run.status;
    EXPECT_EQ(run.out, "") << "nothing may be drawn";
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line on stderr: " << run.err;
  }

  PtyTerminal term(Launch{.env = {{"TERM", "no-such-terminal"}}});
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 3) << status;
  EXPECT_EQ(term.output().find('\033'), std::string::npos) << "nothing may be drawn";
}

// Out of memory, here for the largest curses screen the program makes (500 x 1280, about 55 MB)
// under a 40 MB address-space limit: one line, status 4, the terminal as it was.
TEST(Exit, OutOfMemoryEndsWithStatus4AndOneLine) {
#ifdef KORVANEX_SANITIZED
  GTEST_SKIP() << "the address sanitizer maps far more address space than the limit lets it";
#endif
  PtyTerminal term(Launch{.binary = "/bin/sh",
                          .args = {"-c", std::string("stty rows 500 cols 1280; ulimit -v 40960; "
                                                     "exec ") +
                                             KORVANEX_BINARY}});
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 4) << status << "\n" << term.output();
  const std::string& out = term.output();
  EXPECT_TRUE(out.starts_with("korvanex: out of memory")) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line expected: " << out;
  EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
}

}  // namespace
}  // namespace e2e
