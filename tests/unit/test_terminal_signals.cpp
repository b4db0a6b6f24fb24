// The terminal's crash path, in a child process of its own: what it writes before the process
// ends by the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/terminal_signals.h"

namespace {

// However long terminfo makes the restore string, a crash writes all of it.
TEST(TerminalSignals, CrashWritesTheWholeRestoreString) {
  const std::string restore = "\033[0m" + std::string(5000, 'x') + "\033[?1049l\033[?25h";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    int null = open("/dev/null", O_RDONLY);  // the modes are set on standard input
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    termios modes{};
    console::term_signals::install(restore, modes);
    console::term_signals::set_program_mode(true);
    raise(SIGSEGV);
    _exit(0);
  }
  close(out[1]);
  std::string written;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    written.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  EXPECT_EQ(written.size(), restore.size());
  EXPECT_TRUE(written == restore);
}

}  // namespace
