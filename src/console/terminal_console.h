// The console of a real terminal, through ncursesw.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "console/console.h"

namespace console {

class TerminalConsole final : public pc::Console {
 public:
  // Checks that standard input and output are a terminal that terminfo knows; on failure returns
  // null and sets `error` to a one-line message. Installs the signal handlers. Does not yet
  // touch the screen: start() enters program mode.
  static std::unique_ptr<TerminalConsole> open(std::string& error);
  ~TerminalConsole() override;  // restore()

  // Puts the terminal back as it was found (normal screen, cursor visible and shape reset,
  // modes reset). Idempotent; safe when start() never ran.
  void restore();

  void start() override;
  void present(const ScreenMemory& screen) override;
  void present_frame(const ScreenMemory& screen) override;
  void poll_keys(KeyQueue& keys) override;
  void wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) override;
  Nanos now() override;
  void bell() override;
  void write_stdout(std::string_view text) override;
  void write_stderr(std::string_view text) override;
  void clear_plain() override;
  bool has_colours() const override;
  void set_mouse_reporting(bool on) override;

  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

 private:
  TerminalConsole();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Thrown by start() when curses cannot set the terminal up for a reason other than memory (that
// is std::bad_alloc).
struct TerminalSetupFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by wait_keys when the terminal has gone away (reads keep failing, no signal pending).
struct TerminalLost {};

// Thrown by wait_keys when Esc is pressed while the terminal is too small for the screen: the
// way out the message offers. An ordinary end of the program.
struct EndRequested {};

}  // namespace console
