// What the emulated PC runs on: a console shows its screen and feeds it keys and time.
// The consoles (src/console) implement it: one draws in a real terminal, one serves the tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/input.h"
#include "pc/screen.h"

namespace pc {

// Time since local midnight, as the console's clock tells it.
using Nanos = std::chrono::nanoseconds;

// Whether a console held a name for this run (see hold_name).
enum class NameHold { kNoNeed, kHeld, kHeldElsewhere };

// What a console's own store of files made of a file to be put in place (see store_file).
enum class FileStore { kStored, kNameTaken, kFailed };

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

  // Append keys (and input events) that are already available, without blocking.
  virtual void poll_keys(KeyQueue& keys) = 0;
  // Block until at least one key or event has been appended, or until `deadline` (if given)
  // passes.
  virtual void wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) = 0;
  // Mouse events are reported only while the program asks for them; off at the start.
  virtual void set_mouse_reporting(bool on) = 0;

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

  // Files, where the console's file system does not keep them by itself (a browser's lasts only
  // as long as the page): the file written whole at `written` is kept in the console's store
  // under `path` before it is put there; with `replace` false `path` must be a new name there.
  // A terminal's file system keeps everything already.
  virtual FileStore store_file(const std::string& written, const std::string& path, bool replace) {
    (void)written, (void)path, (void)replace;
    return FileStore::kStored;
  }
  virtual void file_removed(const std::string& path) { (void)path; }
  // A name held against the other runs that share the console's store, where a lock on a file
  // cannot reach them (a browser's tabs each have a file system of their own). A terminal's runs
  // share the file system, whose locks do: there is no need.
  virtual NameHold hold_name(const std::string& name) {
    (void)name;
    return NameHold::kNoNeed;
  }
  virtual void let_go_name(const std::string& name) { (void)name; }

  // While a timed pause watches for its skip and quit keys (Ctrl+A, Ctrl+C), which a console
  // whose host keeps such keys for itself then hands to the program.
  virtual void set_pause_keys(bool watched) { (void)watched; }
};

// Writes all of `bytes` to a file descriptor, going on after interrupted and partial writes.
// False when a write fails or writes nothing (a full disk), with errno as that write left it.
// Async-signal-safe.
bool write_all(int fd, std::string_view bytes);

// What the program asked to run if a signal ends the process (at_signal_exit), or null. A
// console's signal handler calls it, just before the process ends; reading it is
// async-signal-safe.
using SignalExitCleanup = void (*)();
SignalExitCleanup signal_exit_cleanup();
// What the program asked to run in its own flow when a signal from outside ends the process
// while it waits for keys (before_signal_end), or null; taken once. A console calls it from
// its key wait, never from a handler, before the cleanup.
using SignalEndTask = void (*)();
SignalEndTask take_signal_end_task();

}  // namespace pc
