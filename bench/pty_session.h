// One program in an 80 x 25 pseudo-terminal behind libvterm (the tests' pty::Session), with the
// timing of every chunk of output it writes and the kernel's accounts of its CPU time and memory.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace bench {

using pty::Clock;
using namespace std::chrono_literals;

constexpr int kRows = 25;
constexpr int kCols = 80;

double ms_between(Clock::time_point from, Clock::time_point to);

// A chunk of output as one read from the pty found it.
struct Chunk {
  Clock::time_point at;
  std::size_t bytes;
};

// What the kernel says about a process at one moment.
struct ProcSample {
  std::int64_t cpu_ns = 0;  // on-CPU time (schedstat), or utime + stime at tick resolution
  std::int64_t voluntary_switches = 0;  // sleeps: each is a wake-up afterwards
  std::int64_t involuntary_switches = 0;
  std::int64_t hwm_kb = 0;  // VmHWM: peak resident set
};

// One visible cell, for telling which cells a key changed.
struct CellLook {
  std::uint32_t ch = 0;
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
  std::uint32_t flags = 0;
  bool operator==(const CellLook&) const = default;
};
using ScreenLook = std::array<CellLook, kRows * kCols>;
int cells_differing(const ScreenLook& a, const ScreenLook& b);

// What one key caused: output until the terminal went quiet.
struct KeyResult {
  double first_ms = -1;  // key written to the first output byte; -1 when there was none
  double last_ms = -1;   // key written to the last output byte before the quiet window
  std::size_t bytes = 0;
  std::size_t chunks = 0;
  int cells_changed = 0;
  std::int64_t cpu_ns = 0;  // the program's CPU time over the key
};

class PtySession {
 public:
  // Starts `binary` with `args` in `cwd`, with TERM=xterm-256color and a UTF-8 locale. The pty
  // reports `reported_rows` x `reported_cols`; libvterm stays 80 x 25 whatever it reports.
  PtySession(const std::string& binary, const std::vector<std::string>& args,
             const std::string& cwd, int reported_rows = kRows, int reported_cols = kCols);
  ~PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return session_.pid(); }
  Clock::time_point started() const { return session_.started(); }
  // Every chunk read so far (kept until forget_chunks()).
  const std::vector<Chunk>& chunks() const { return chunks_; }
  void forget_chunks() { chunks_.clear(); }
  std::size_t total_bytes() const { return total_bytes_; }

  // Reads output until `pred` holds after a chunk; the time of that chunk, or nothing at the
  // deadline or when the program closes the terminal.
  std::optional<Clock::time_point> wait_for(const std::function<bool()>& pred,
                                            std::chrono::milliseconds deadline);
  // Reads and discards what comes within `span`.
  void drain(std::chrono::milliseconds span);
  // Reads output for as long as it keeps coming, until `quiet` passes without any (or `patience`
  // passes without the first byte).
  KeyResult send_and_settle(const std::string& bytes, std::chrono::milliseconds quiet,
                            std::chrono::milliseconds patience);

  // The bytes a terminal sends for a key, as the program's modes ask for (application cursor
  // keys and so on).
  std::string key_bytes(VTermKey key) { return session_.key_bytes(key); }
  std::string char_bytes(char32_t ch) { return session_.char_bytes(ch); }

  // The screen.
  char32_t ch(int row, int col) const { return session_.ch(row, col); }
  bool text_is(int row, int col, std::u32string_view text) const;
  int fg(int row, int col) const { return session_.fg(row, col); }
  int bg(int row, int col) const { return session_.bg(row, col); }
  std::pair<int, int> cursor() const { return session_.cursor(); }
  bool cursor_visible() const { return session_.cursor_visible(); }
  ScreenLook look() const;
  std::string screen_text() const { return session_.screen_text(); }  // for messages

  ProcSample sample() const;
  // Waits for the program to end, reading what it still writes; kills it at the deadline.
  // The exit status as waitpid gives it, or nothing when it had to be killed.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline);

 private:
  pty::Session session_;
  std::vector<Chunk> chunks_;
  std::size_t total_bytes_ = 0;
};

}  // namespace bench
