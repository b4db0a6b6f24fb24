// End-to-end harness: a program in a pseudo-terminal (80 x 25 unless told) behind libvterm (the
// shared pty::Session), seen and typed at as a person would, plus a plain run with no terminal.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pty_harness.h"

namespace e2e {

using namespace std::chrono_literals;

// A fresh directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(code)
  int code = -1;
  bool signalled = false;  // ended by a signal
  int signal = 0;
  bool timed_out = false;  // still running at the deadline (then killed)
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

struct Launch {
  std::string binary = KORVANEX_BINARY;
  std::vector<std::string> args{};
  // Working directory; empty means a temporary directory owned by the terminal.
  std::filesystem::path cwd{};
  // Set (or, with an empty value, unset) over the defaults TERM=xterm-256color,
  // LANG=LC_ALL=C.UTF-8.
  std::vector<std::pair<std::string, std::string>> env{};
  int rows = 25;
  int cols = 80;
  // As a shell's job, which a stop can suspend (pty::Spawn::as_job).
  bool as_job = false;
  // Another terminal's answers to queries (pty::Spawn::answer).
  std::function<std::string(const std::string&)> answer{};
};

struct Position {
  int row = -1;
  int col = -1;
  bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& pos);

class PtyTerminal {
 public:
  explicit PtyTerminal(Launch launch = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  const std::filesystem::path& cwd() const { return cwd_; }

  // Feeds the program's output to the screen until pred holds (true) or the deadline passes or the
  // program closes the terminal (false).
  bool wait_for(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 5s);
  bool wait_text(int row, int col, const std::string& text,
                 std::chrono::milliseconds deadline = 5s);

  // The screen. Blank cells read as spaces; colours are palette indices, -1 for the default.
  char32_t ch(int row, int col) const;
  std::string text(int row, int col, int count) const;  // UTF-8
  std::string row_text(int row) const;
  std::string screen_text() const;  // every row, for failure messages
  int fg(int row, int col) const;
  int bg(int row, int col) const;
  // A colour sent as a 24-bit value (0xRRGGBB); -1 for a palette or the default colour.
  int fg_rgb(int row, int col) const;
  int bg_rgb(int row, int col) const;
  Position cursor() const;
  bool cursor_visible() const { return session_->cursor_visible(); }
  bool alt_screen() const { return session_->alt_screen(); }
  bool mouse_reporting() const { return session_->mouse_reporting(); }
  const std::string& output() const { return session_->output(); }

  // Keys, sent as the terminal would send them.
  void send_keys(const std::string& bytes);
  void key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void unichar(char32_t c, VTermModifier mod = VTERM_MOD_NONE);
  void function_key(int n, VTermModifier mod = VTERM_MOD_NONE);
  void type(const std::string& ascii);
  // Lets time pass, reading what the program writes.
  void pass(std::chrono::milliseconds time);
  // Keeps typing `bytes` over and over for `time`, as far as the terminal takes them.
  void flood(const std::string& bytes, std::chrono::milliseconds time);
  // Output that did not come from the program, as when another process writes to the terminal.
  void garble(const std::string& bytes) { session_->garble(bytes); }

  void resize(int rows, int cols);
  void kill(int signal);
  // The terminal's foreground process group: the program's, when run as a job.
  void kill_foreground(int signal);
  bool foreground_stopped() const;
  // Waits for the program to end, reading what it still writes; kills it at the deadline.
  ExitStatus wait_exit(std::chrono::milliseconds deadline = 5s);

  // Whether the terminal was put back: canonical mode and echo on, the alternate screen left after
  // it was last entered, the cursor shown after it was last hidden.
  bool termios_restored() const;
  bool left_alt_screen() const;
  bool cursor_shown_at_end() const;
  // Bracketed paste was turned on, and off after it was last turned on.
  bool paste_mode_off_at_end() const;

 private:
  std::unique_ptr<TempDir> own_dir_;
  std::filesystem::path cwd_;
  std::unique_ptr<pty::Session> session_;
  std::optional<ExitStatus> status_;
};

// A run with standard input from /dev/null (or, with stdin_terminal, a terminal of its own) and
// standard output and error captured through pipes; in `cwd` when one is given.
struct PlainRun {
  ExitStatus status;
  std::string out;
  std::string err;
};
PlainRun run_plain(const std::vector<std::string>& args, bool stdin_terminal = false,
                   const std::string& binary = KORVANEX_BINARY,
                   const std::filesystem::path& cwd = {});

}  // namespace e2e
