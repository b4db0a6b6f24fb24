// The harness itself, against the shell: what it reads, sends and reports must be true, or the
// program's end-to-end tests prove nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_terminal.h"

namespace e2e {
namespace {

// The script travels as one argument after -c, so quotes, semicolons and backslashes in it reach
// /bin/sh untouched.
Launch shell(const std::string& script) {
  return Launch{.binary = "/bin/sh", .args = {"-c", script}};
}

// The escape sequence counts rows and columns from 1, the checks from 0: 3;5H puts x at row 2,
// column 4, and leaves the cursor at column 5. Bold adds 8 to blue's 4, giving 12; the 0 in 0;44
// clears bold and foreground, hence -1 under the blank. As x is printed last, waiting for it means
// the rest has been read.
TEST(Harness, ReadsTextColoursCursorAndExitStatus) {
  PtyTerminal term(shell(R"(printf '\033[31mhello\033[1;34m!\033[0;44m \033[3;5Hx'; exit 7)"));
  ASSERT_TRUE(term.wait_text(2, 4, "x")) << term.screen_text();
  EXPECT_EQ(term.text(0, 0, 5), "hello");
  EXPECT_EQ(term.fg(0, 0), 1);
  EXPECT_EQ(term.bg(0, 0), -1);
  EXPECT_EQ(term.fg(0, 5), 12) << "bold blue reads as bright blue";
  EXPECT_EQ(term.bg(0, 6), 4);
  EXPECT_EQ(term.fg(0, 6), -1);
  EXPECT_EQ(term.ch(1, 0), U' ');
  EXPECT_EQ(term.cursor(), (Position{2, 5}));
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 7) << status;
}

TEST(Harness, SendsKeysAndSizes) {
  // Echo goes off before ready appears, so typing after that word leaves no copy on screen and the
  // answers land on rows 1 and 2. The second read holds stty size back until the resize is done.
  PtyTerminal term(
      shell("stty -echo; echo ready; read line; echo \"got:$line\"; read x; stty size"));
  ASSERT_TRUE(term.wait_text(0, 0, "ready"));
  term.type("ab");
  term.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).find("got:ab ") == 0; }))
      << term.screen_text();
  term.resize(30, 100);
  term.key(VTERM_KEY_ENTER);
  EXPECT_TRUE(term.wait_text(2, 0, "30 100")) << term.screen_text();
  EXPECT_TRUE(term.wait_exit().exited);
}

TEST(Harness, TellsWhetherTheTerminalWasPutBack) {
  struct Case {
    const char* script;
    bool restored;
  };
  for (
      const Case& c : {
          // Nothing is undone here, so a check that always answered true would fail.
          Case{R"(printf '\033[?1049h\033[?25l'; stty -icanon -echo)", false},
          Case{
              R"(printf '\033[?1049h\033[?25l'; stty -icanon -echo; printf '\033[?1049l\033[?25h'; stty sane)",
              true},
      }) {
    SCOPED_TRACE(c.script);
    PtyTerminal term(shell(c.script));
    EXPECT_TRUE(term.wait_exit().exited);
    EXPECT_EQ(term.termios_restored(), c.restored);
    EXPECT_EQ(term.left_alt_screen(), c.restored);
    EXPECT_EQ(term.cursor_shown_at_end(), c.restored);
  }
}

TEST(Harness, ReportsSignalsAndPlainRuns) {
  // With exec, sleep takes the shell's place and is itself the process the signal ends.
  PtyTerminal term(shell("exec sleep 30"));
  term.kill(SIGTERM);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.signalled && status.signal == SIGTERM) << status;

  // The exit code tells what standard input was: 4 for a terminal, 5 for anything else.
  const std::string script = "echo out; echo err >&2; [ -t 0 ] && exit 4; exit 5";
  PlainRun plain = run_plain({"-c", script}, false, "/bin/sh");
  EXPECT_TRUE(plain.status.exited && plain.status.code == 5) << plain.status;
  EXPECT_EQ(plain.out, "out\n");
  EXPECT_EQ(plain.err, "err\n");
  EXPECT_EQ(run_plain({"-c", script}, true, "/bin/sh").status.code, 4);
}

}  // namespace
}  // namespace e2e
