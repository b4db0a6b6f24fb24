// A program in a pseudo-terminal behind libvterm: what it shows, the keys a terminal would send
// it, its signals and its exit. The end-to-end tests and the benchmark both drive programs
// through this.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pty {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `end`, rounded up; 0 once it has passed.
int ms_until(Clock::time_point end);

struct Spawn {
  std::string binary;
  std::vector<std::string> args{};
  std::filesystem::path cwd{};  // empty: the current directory
  // Set (or, with an empty value, unset) over the defaults TERM=xterm-256color,
  // LANG=LC_ALL=C.UTF-8, no LINES, COLUMNS or NO_COLOR.
  std::vector<std::pair<std::string, std::string>> env{};
  int rows = 25;
  int cols = 80;
  // The size the pty reports, when it is to differ from the screen's (0: the screen's).
  int reported_rows = 0;
  int reported_cols = 0;
  // Run as a shell runs a job: in a process group of its own, in the terminal's foreground, with
  // a parent in the same session that could continue it once stopped and that ends as it ends.
  // Otherwise the program leads its own session, and nothing could continue it.
  bool as_job = false;
  // Another terminal's answers to the program's queries: given libvterm's answer, what is sent
  // back instead. None: libvterm's own.
  std::function<std::string(const std::string&)> answer{};
};

class Session {
 public:
  explicit Session(const Spawn& spawn);
  ~Session();  // kills the program if it is still running
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  Clock::time_point started() const { return started_; }
  bool closed() const { return closed_; }
  bool reaped() const { return reaped_; }
  // Everything the program has written.
  const std::string& output() const { return output_; }

  // Told the arrival time and size of every chunk of output, as one read found it.
  std::function<void(Clock::time_point, std::size_t)> on_chunk;

  // Reads what arrives within the timeout onto the screen; false once the program has closed
  // the terminal.
  bool pump(int timeout_ms);

  // The bytes a terminal sends for a key, as the program's modes ask for (application cursor
  // keys and so on); not sent.
  std::string key_bytes(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  std::string char_bytes(char32_t ch, VTermModifier mod = VTERM_MOD_NONE);
  // Writes to the program's terminal; dropped once the program has gone.
  void send(const std::string& bytes);
  // Shows bytes the program did not write, as when another process writes to the terminal.
  void garble(const std::string& bytes);

  // The screen. Blank cells read as spaces; colours are palette indices, -1 for the default.
  VTermScreenCell cell(int row, int col) const;
  char32_t ch(int row, int col) const;
  int fg(int row, int col) const;
  int bg(int row, int col) const;
  std::pair<int, int> cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alt_screen() const { return alt_screen_; }
  // Whether the terminal reports the mouse (any mode).
  bool mouse_reporting() const { return mouse_; }
  int rows() const;
  int cols() const;
  std::string row_text(int row) const;  // UTF-8
  std::string screen_text() const;      // every row, for failure messages

  void resize(int rows, int cols);
  void signal(int signal);
  // Waits for the program to end, reading what it still writes; kills it at the deadline.
  // The status as waitpid gives it, or nothing when it had to be killed (or was reaped before).
  std::optional<int> wait_exit(std::chrono::milliseconds deadline);

 private:
  static int on_settermprop(VTermProp prop, VTermValue* val, void* user);
  static void on_output(const char* bytes, std::size_t size, void* user);

  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  bool reaped_ = false;
  Clock::time_point started_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  bool mouse_ = false;
  std::string output_;
  std::string answer_;  // what libvterm sends back: keys, and replies to queries
  std::function<std::string(const std::string&)> rewrite_answer_;
};

// In a child before exec: default signal handling, nothing blocked, no core files.
void prepare_child();
// Executes `binary` with `args`; on failure says so on standard error and ends with 127.
[[noreturn]] void exec_child(const std::string& binary, const std::vector<std::string>& args);
// Waits for a child until `end`, then kills it. The waitpid status, or nothing when killed.
std::optional<int> reap(pid_t pid, Clock::time_point end);

void append_utf8(std::string& out, char32_t ch);

}  // namespace pty
