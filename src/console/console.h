// The console: what shows the emulated PC's screen and feeds it keys and time.
// TerminalConsole draws in a real terminal; HeadlessConsole serves the tests.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace console {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One text-mode cell: a code page 437 byte and a PC attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Video memory as the PC holds it, plus the cursor and mode state.
struct ScreenMemory {
  std::array<std::array<Cell, kCols>, kRows> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  int cursor_start = 6;  // scan lines of the cursor shape
  int cursor_end = 7;
  int mode = 3;  // 3 colour text, 7 monochrome text
  int border = 0;
};

// Time since local midnight, as the console's clock tells it.
using Nanos = std::chrono::nanoseconds;

// Key codes are 16-bit BIOS codes: scan code high, character low.
using KeyQueue = std::deque<std::uint16_t>;

class Console {
 public:
  virtual ~Console() = default;

  // Enter program mode (full screen, raw keys). Called when the video mode is first set;
  // before that the console only writes plain text.
  virtual void start() = 0;

  // Show screen memory. Called once per key wait.
  virtual void present(const ScreenMemory& screen) = 0;
  // Show one frame of an animation, paced so a person sees it.
  virtual void present_frame(const ScreenMemory& screen) = 0;

  // Append keys that are already available, without blocking.
  virtual void poll_keys(KeyQueue& keys) = 0;
  // Block until at least one key has been appended, or until `deadline` (if given) passes.
  virtual void wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) = 0;

  virtual Nanos now() = 0;
  virtual void bell() = 0;

  // Plain text to standard output, for messages outside program mode.
  virtual void write_stdout(std::string_view text) = 0;
  // A line of diagnosis to standard error, outside program mode.
  virtual void write_stderr(std::string_view text) = 0;
  // Clear the terminal's screen outside program mode.
  virtual void clear_plain() = 0;

  // Whether the display can show colours (the emulated PC derives its adapter from it).
  virtual bool has_colours() const = 0;
};

// A function the console calls, async-signal-safely, just before a signal ends the process
// (temporary files are removed by it). One at a time; null for none.
void set_exit_cleanup(void (*cleanup)());

}  // namespace console
