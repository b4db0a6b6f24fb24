// What the consoles share: the PC's vocabulary they work in, and the services only a console
// can give (it alone knows the terminal and its signals).
#pragma once

#include <string_view>

#include "pc/console.h"

namespace console {

using pc::Cell;
using pc::kCols;
using pc::KeyQueue;
using pc::kRows;
using pc::Nanos;
using pc::ScreenMemory;

// Writes all of `bytes` to a file descriptor, going on after interrupted and partial writes.
// False when a write fails or writes nothing (a full disk), with errno as that write left it.
// Async-signal-safe.
bool write_all(int fd, std::string_view bytes);

// A function the console calls, async-signal-safely, just before a signal ends the process
// (temporary files are removed by it). One at a time; null for none.
void set_exit_cleanup(void (*cleanup)());
// A function the console calls in the program's own flow when a signal from outside ends the
// process while it waits for keys, once the terminal is back and before the cleanup.
void set_signal_end_task(void (*task)());

}  // namespace console
