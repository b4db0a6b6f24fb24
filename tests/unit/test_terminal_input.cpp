// The terminal console over a pseudo-terminal, in a child process of its own: what it hands on
// of mouse reports, and once the terminal has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console/terminal_console.h"
#include "pc/bios_keys.h"

namespace {

using Body = std::function<int(console::TerminalConsole&, int to_parent, int from_parent)>;

// A TerminalConsole on the far end of a pseudo-terminal of the given size, in program mode in a
// child that runs `body` and ends with what it returns. The program's output is read all along
// (and kept), so that it never waits to write.
class ConsoleChild {
 public:
  ConsoleChild(winsize size, bool ignore_hangup, const Body& body) {
    int slave = -1;
    int up[2], down[2];
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0 || pipe(up) != 0 || pipe(down) != 0)
      std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      close(master_);
      close(up[0]);
      close(down[1]);
      if (ignore_hangup) signal(SIGHUP, SIG_IGN);
      alarm(30);  // a child that waits for ever ends, and the test fails
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      close(slave);
      setenv("TERM", "xterm-256color", 1);
      std::string error;
      auto console = console::TerminalConsole::open(error);
      if (!console) _exit(255);
      console->start();
      int status = 255;
      try {
        status = body(*console, up[1], down[0]);
      } catch (const console::TerminalLost&) {
        status = 254;
      }
      console->restore();
      _exit(status);
    }
    close(slave);
    close(up[1]);
    close(down[0]);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    from_child_ = up[0];
    to_child_ = down[1];
    drain_ = std::thread([this] {
      char buffer[4096];
      while (!stop_.load()) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~ConsoleChild() {
    hang_up();
    close(from_child_);
    close(to_child_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // False when the terminal takes no more for a long while: the test fails instead of hanging.
  bool type(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
        continue;
      }
      pollfd fd{master_, POLLOUT, 0};
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (poll(&fd, 1, 5000) <= 0) return false;
    }
    return true;
  }
  // A line the child wrote to its parent.
  std::string line() {
    std::string text;
    char c;
    while (read(from_child_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  void tell(const char* word) { [[maybe_unused]] ssize_t n = write(to_child_, word, 1); }
  std::string output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // The terminal goes away. (A read left blocked in the drain would keep it open.)
  void hang_up() {
    stop_.store(true);
    if (drain_.joinable()) drain_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // The child's exit code; -1 when it did not exit. Once it has, output() holds all it wrote.
  int wait() {
    int status = 0;
    const pid_t waited = waitpid(pid_, &status, 0);
    pid_ = -1;
    // Its last bytes may still be on their way through the terminal: with the child gone nothing
    // holds the far end open, so the drain reads them and stops at the end.
    if (waited > 0 && drain_.joinable()) drain_.join();
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int from_child_ = -1;
  int to_child_ = -1;
  std::thread drain_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

void say(int fd, const std::string& text) {
  const std::string line = text + "\n";
  [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
}

void wait_word(int fd) {
  char c;
  [[maybe_unused]] ssize_t n = read(fd, &c, 1);
}

std::string describe(const pc::Input& input) {
  if (input.kind == pc::Input::Kind::kKey) return "key " + std::to_string(input.key);
  if (input.kind != pc::Input::Kind::kMouse) return "paste";
  const pc::MouseEvent& m = input.mouse;
  return "mouse " + std::to_string(static_cast<int>(m.action)) + " " +
         std::to_string(static_cast<int>(m.button)) + " at " + std::to_string(m.row) + "," +
         std::to_string(m.col);
}

// In a 30 x 100 terminal the PC screen shows from row 2, column 10: reports are mapped to its
// cells, those outside it dropped, and all of them only while the program asks.
TEST(TerminalInput, MouseReportsAtPcCellsOnlyWhileAskedFor) {
  ConsoleChild child({30, 100, 0, 0}, false,
                     [](console::TerminalConsole& console, int up, int down) {
                       pc::KeyQueue keys;
                       for (bool on : {true, false}) {
                         console.set_mouse_reporting(on);
                         say(up, "ready");
                         for (;;) {
                           console.wait_keys(keys, std::nullopt);
                           const pc::Input input = keys.front();
                           keys.pop_front();
                           if (input == pc::Input(0x2D78)) break;  // x: the end of this round
                           say(up, describe(input));
                         }
                         wait_word(down);
                       }
                       say(up, "done");
                       return 0;
                     });
  const std::string reports =
      "\033[<0;11;3M\033[<2;90;27m\033[<65;50;15M"             // the corners, the wheel
      "\033[<0;10;3M\033[<0;91;3M\033[<0;11;2M\033[<0;11;28M"  // just outside
      "\033[M!5/";  // a legacy report: the middle button at column 21, row 15
  using Action = pc::MouseEvent::Action;
  using Button = pc::MouseEvent::Button;
  auto mouse = [](Action a, Button b, int row, int col) {
    return describe(pc::Input::mouse_event({a, b, row, col}));
  };

  ASSERT_EQ(child.line(), "ready");
  ASSERT_TRUE(child.type(reports + "x"));
  EXPECT_EQ(child.line(), mouse(Action::kPress, Button::kLeft, 0, 0));
  EXPECT_EQ(child.line(), mouse(Action::kRelease, Button::kRight, 24, 79));
  EXPECT_EQ(child.line(), mouse(Action::kWheelDown, Button::kNone, 12, 39));
  EXPECT_EQ(child.line(), mouse(Action::kPress, Button::kMiddle, 12, 10));
  child.tell("n");
  ASSERT_EQ(child.line(), "ready");
  ASSERT_TRUE(child.type(reports + "x"));
  child.tell("n");
  EXPECT_EQ(child.line(), "done") << "reports acted on while not asked for";
  EXPECT_EQ(child.wait(), 0);

  const std::string out = child.output();
  const auto on = out.find("\033[?1000h\033[?1006h");
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(out.find("\033[?1006l\033[?1000l", on), std::string::npos);
}

// A flood of letters fills the key queue, and the end of the read that fills it cuts the arrow
// after them (a read of a pseudo-terminal in raw mode takes at most 4,095 bytes: the second
// ends with its Esc); the program is slow to take the keys. The rest of the arrow, waiting
// unread meanwhile, completes it.
TEST(TerminalInput, ArrowCutByAFullQueueStaysAnArrow) {
  constexpr int kLetters = 2 * 4095 - 1;
  constexpr int kArrows = 100;
  ConsoleChild child({25, 80, 0, 0}, false,
                     [](console::TerminalConsole& console, int up, int down) {
                       say(up, "ready");
                       wait_word(down);  // everything has been typed
                       pc::KeyQueue keys;
                       int letters = 0, arrows = 0, others = 0;
                       for (int call = 0;; ++call) {
                         console.wait_keys(keys, std::nullopt);
                         // Slow while the first reads fill the queue.
                         if (call < 3) std::this_thread::sleep_for(std::chrono::milliseconds(150));
                         const std::uint16_t key = keys.front().key;
                         keys.pop_front();
                         if (key == 0x3062) break;  // b, typed last
                         ++(key == 0x1E61 ? letters : key == bios::kUp ? arrows : others);
                       }
                       say(up, std::to_string(letters) + " a, " + std::to_string(arrows) + " Up, " +
                                   std::to_string(others) + " others");
                       return 0;
                     });
  ASSERT_EQ(child.line(), "ready");
  std::string flood(kLetters, 'a');
  for (int i = 0; i < kArrows; ++i) flood += "\033[A";
  ASSERT_TRUE(child.type(flood + "b"));
  child.tell("t");
  EXPECT_EQ(child.line(),
            std::to_string(kLetters) + " a, " + std::to_string(kArrows) + " Up, 0 others");
  EXPECT_EQ(child.wait(), 0);
}

// The program is busy for longer than the escape delay after the Esc of an arrow was read; the
// rest of the arrow came meanwhile and waits unread. It is read before the Esc is given up.
TEST(TerminalInput, ArrowWhoseRestWaitsWhileTheProgramIsBusyStaysAnArrow) {
  ConsoleChild child({25, 80, 0, 0}, false,
                     [](console::TerminalConsole& console, int up, int down) {
                       pc::KeyQueue keys;
                       say(up, "ready");
                       console.wait_keys(keys, std::nullopt);
                       say(up, describe(keys.front()));
                       keys.clear();
                       wait_word(down);  // the rest has been typed
                       std::this_thread::sleep_for(std::chrono::milliseconds(150));
                       console.wait_keys(keys, std::nullopt);
                       say(up, describe(keys.front()));
                       return 0;
                     });
  ASSERT_EQ(child.line(), "ready");
  ASSERT_TRUE(child.type("a\033"));
  ASSERT_EQ(child.line(), describe(pc::Input(0x1E61)));
  ASSERT_TRUE(child.type("[A"));
  child.tell("t");
  EXPECT_EQ(child.line(), describe(pc::Input(bios::kUp)));
  EXPECT_EQ(child.wait(), 0);
}

// With SIGHUP ignored the console finds the hang-up itself, and the keys still queued are not
// handed on: whether or not the queue was full enough to leave the terminal unread.
TEST(TerminalInput, HangUpWithSighupIgnoredHandsOnNoQueuedKey) {
  constexpr int kKeysBefore = 100;
  constexpr int kCountedAfter = 250;
  // The second fills the queue (two reads' worth) and still fits in the terminal's buffers.
  for (std::size_t typed : {std::size_t{1000}, std::size_t{12000}}) {
    SCOPED_TRACE(testing::Message() << typed << " keys typed");
    ConsoleChild child({25, 80, 0, 0}, true,
                       [](console::TerminalConsole& console, int up, int down) {
                         pc::KeyQueue keys;
                         say(up, "ready");
                         for (int got = 0; got < kKeysBefore; keys.clear()) {
                           console.wait_keys(keys, std::nullopt);
                           got += static_cast<int>(keys.size());
                         }
                         say(up, "handed on");
                         wait_word(down);
                         int after = 0;
                         try {
                           for (; after < kCountedAfter; keys.clear()) {
                             console.wait_keys(keys, std::nullopt);
                             after += static_cast<int>(keys.size());
                           }
                         } catch (const console::TerminalLost&) {
                         }
                         return after;
                       });
    ASSERT_EQ(child.line(), "ready");  // raw mode: the keys are taken as they come
    ASSERT_TRUE(child.type(std::string(typed, 'a')));
    ASSERT_EQ(child.line(), "handed on");
    // The terminal goes away with most of the keys still queued.
    child.hang_up();
    child.tell("h");
    EXPECT_EQ(child.wait(), 0) << "keys handed on after the hang-up";
  }
}

}  // namespace
