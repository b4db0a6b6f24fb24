// Signals while a terminal is in use. The handlers only record what arrived and wake the key
// wait, except for crashes and the signals like them (traps, bad system calls, the CPU limit):
// those put the terminal back at once with writes prepared beforehand.
#pragma once

#include <termios.h>

#include <string_view>

namespace console::term_signals {

// Installs the handlers; before curses starts, so that it leaves these signals to us.
// `crash_restore` is written to standard output, and `modes` set on standard input, when the
// program crashes while in program mode.
void install(std::string_view crash_restore, const termios& modes);

// Whether the screen is in program mode: only then does a crash restore it, and only then is
// a hang-up or terminate request left to the key wait (otherwise it acts at once).
void set_program_mode(bool on);

struct Pending {
  int terminate = 0;  // a request to end from outside: SIGHUP, SIGTERM, SIGINT, SIGUSR1, ...
  bool stop = false;  // SIGTSTP
  bool resumed = false;
  bool resized = false;
};
// What arrived since the last call. Reads no file: the wake pipe is emptied by drain_wake().
Pending take();

// Readable when a signal has arrived; for poll().
int wake_fd();
// Empties the wake pipe, once poll() has found it readable.
void drain_wake();

// Ends the process by `signal` with its default action, so the exit status shows it.
[[noreturn]] void end_by(int signal);

// Stops the process as SIGTSTP would; returns once it is continued.
void stop_now();

}  // namespace console::term_signals
