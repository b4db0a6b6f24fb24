// The terminal console over a pseudo-terminal, in a child process of its own: what it hands on
// once the terminal has gone.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/terminal_console.h"

namespace {

constexpr int kKeysBefore = 100;  // handed on before the hang-up
constexpr int kCountedAfter = 250;

// In the child: the console on the pseudo-terminal's far end, SIGHUP ignored (as under nohup).
// Tells `ready` once in program mode and again after kKeysBefore keys, waits for word of the
// hang-up on `hung_up`, and ends with the number of keys it was handed after it.
[[noreturn]] void run_console(int slave, int ready, int hung_up) {
  signal(SIGHUP, SIG_IGN);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  close(slave);
  setenv("TERM", "xterm-256color", 1);
  std::string error;
  auto console = console::TerminalConsole::open(error);
  if (!console) _exit(kCountedAfter + 1);
  console->start();
  pc::KeyQueue keys;
  int after = 0;
  try {
    [[maybe_unused]] ssize_t n = write(ready, "s", 1);
    for (int got = 0; got < kKeysBefore; keys.clear()) {
      console->wait_keys(keys, std::nullopt);
      got += static_cast<int>(keys.size());
    }
    n = write(ready, "r", 1);
    char c;
    n = read(hung_up, &c, 1);
    for (; after < kCountedAfter; keys.clear()) {
      console->wait_keys(keys, std::nullopt);
      after += static_cast<int>(keys.size());
    }
  } catch (const console::TerminalLost&) {
  }
  console->restore();
  _exit(after);
}

// With SIGHUP ignored the console finds the hang-up itself, and the keys still queued are not
// handed on: whether or not the queue was full enough to leave the terminal unread.
TEST(TerminalInput, HangUpWithSighupIgnoredHandsOnNoQueuedKey) {
  for (std::size_t typed : {std::size_t{1000}, std::size_t{20000}}) {
    SCOPED_TRACE(testing::Message() << typed << " keys typed");
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    int ready[2], hung_up[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hung_up), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(master);
      close(ready[0]);
      close(hung_up[1]);
      run_console(slave, ready[1], hung_up[0]);
    }
    close(slave);
    close(ready[1]);
    close(hung_up[0]);

    // The program's output is read all along, so that it never waits to write. (A read left
    // blocked would keep the terminal from closing.)
    std::atomic<bool> stop{false};
    std::thread drain([master, &stop] {
      char buffer[4096];
      while (!stop.load()) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
      }
    });
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);  // raw mode: the keys are taken as they come
    const std::string keys(typed, 'a');
    for (std::size_t at = 0; at < keys.size();) {
      const ssize_t n = write(master, keys.data() + at, keys.size() - at);
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'r');
    // The terminal goes away with most of the keys still queued.
    stop.store(true);
    drain.join();
    close(master);
    ASSERT_EQ(write(hung_up[1], "h", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "keys handed on after the hang-up";
    close(ready[0]);
    close(hung_up[1]);
  }
}

}  // namespace
