// The emulated PC: text screen memory, the BIOS keyboard and tick count, DOS services and the
// hardware observations the program asks about. It runs on whatever console is attached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/bios_keys.h"
#include "pc/console.h"
#include "pc/screen.h"

namespace pc {

// Attach the console and reset the whole machine (screen, keyboard, timer, hardware).
void attach(Console& console);
Console& attached_console();
// Whether a console is attached (code below the screens, tested alone, may run without one).
bool console_attached();

// --- Video -----------------------------------------------------------------------------------
ScreenMemory& video();
// BIOS set mode: blank screen in 0x07, cursor at 0,0, visible. The console enters program mode.
void set_video_mode(int mode);
int video_mode();
// Which rows a short terminal may leave out of what is on the screen now (see SpareRows).
void set_spare_rows(SpareRows rows);
SpareRows spare_rows();
// Show screen memory now (the keyboard does this itself before it waits).
void present();
// Show screen memory as one frame of an animation.
void present_frame();

// --- Keyboard (BIOS service 16h) -------------------------------------------------------------
// Whether a key is waiting; never blocks. Input events before it are dropped.
bool key_waiting();
// The next key, waiting for one; input events on the way are dropped. Screen memory is shown
// before the wait.
std::uint16_t read_key();
// Whether a key or an input event is waiting; never blocks.
bool input_waiting();
// The next key or input event (mouse, paste), waiting for one, as read_key does.
Input read_input();
// Asks the console for mouse events (off until asked).
void set_mouse_reporting(bool on);
// Runs `task` once, after the screen is shown, in the first wait for input (read_key,
// read_input, or a wait_for_tick that a key ends) that reaches `not_before` (at once when none
// is given or it has passed). Input that comes before that time leaves it asked for; input
// already waiting at that time does not put it off, so it runs before that input is taken. For
// work that must be done in time but should not come between a key and what it shows. A task
// that changes the screen returns true to have it shown again; it may ask for the next one.
// A later call takes the place of the task asked for; a null task asks for none.
void before_next_wait(bool (*task)(), std::optional<Nanos> not_before = std::nullopt);

// --- Timer -----------------------------------------------------------------------------------
// The BIOS tick word (ticks since midnight at 1193182 / 65536 Hz, low 16 bits). Reading it again
// before it has changed sleeps until the next tick, or until a key arrives if key_waiting() was
// asked since the last read, so a polling loop never spins.
std::uint16_t tick_word();
// The whole tick count now (not cut to 16 bits; it goes on past midnight).
std::uint64_t tick_count();
// Blocks until the tick count reaches `ticks` or, with `or_key`, until a key is waiting; returns
// at once when either already holds. One wait, not one per tick; with `or_key` it is a wait for
// input, in which the task of before_next_wait runs in its time (the caller shows the screen
// before such a wait).
void wait_for_tick(std::uint64_t ticks, bool or_key);
// The whole tick count at a time of day; a moment just after tick `ticks` has begun (the count
// reads `ticks` there).
std::uint64_t ticks_at(Nanos t);
Nanos start_of_tick(std::uint64_t ticks);

// --- DOS -------------------------------------------------------------------------------------
// Ending the program: thrown by dos_exit and caught at the top of main.
struct ProgramExit {
  int status;
};
[[noreturn]] void dos_exit(int status);

// Console read without echo: an extended key comes as two codes, 0 then its scan code.
int dos_getch();
bool dos_kbhit();

// Current drive, 0 for A. Always C here: the current directory.
int dos_current_drive();
// Free bytes of a drive (0 the current one, 1 for A, ...); nothing when the drive is invalid.
std::optional<std::uint64_t> dos_free_bytes(int drive);

void dos_write_stdout(std::string_view text);
// Standard error: what a failure at start-up tells beyond its message.
void dos_write_stderr(std::string_view text);
// Writes all of `bytes` to an open file, going on after interrupted and partial writes; false
// when a write fails or stops short (a full disk). Async-signal-safe.
bool dos_write_all(int fd, std::span<const std::uint8_t> bytes);
// Called, async-signal-safely, if a signal from outside ends the program (the console has
// restored the terminal by then); for removing temporary files.
void at_signal_exit(void (*cleanup)());
// Called in the program's own flow, never in a handler, when a signal from outside ends the
// program while it waits for a key (before the cleanup above): for work that must not be lost.
void before_signal_end(void (*task)());
// A file written whole at `written` and about to be renamed to `path`: kept first in the
// console's store where it has one (see Console::store_file). Nothing may change at `path`
// unless this says kStored.
FileStore store_file(const std::string& written, const std::string& path, bool replace);
// Removes a file, from the console's store too; false (errno set) when it cannot be removed.
bool remove_file(const std::string& path);
// Tells the console's store that the file at `path` was removed (through a folder held open).
void file_removed(const std::string& path);
// A name held against the other runs sharing the console's store (see Console::hold_name), and
// let go again once kHeld; no need without a console.
NameHold hold_name(const std::string& name);
void let_go_name(const std::string& name);
// Clear the screen outside program mode (before the video mode is set).
void dos_clear_screen();
void sound_bell();
// Whether a timed pause is watching for its skip and quit keys now.
void watch_pause_keys(bool on);

// --- Hardware observations -------------------------------------------------------------------
// What the BIOS, the ports and the mouse driver would tell. attach() derives them from the
// console: a colour display answers the VGA functionality call; one without colours has the
// monochrome equipment setting and a status port that never shows bit 7.
struct Hardware {
  bool functionality_call = true;          // video function 1Bh supported
  std::uint16_t equipment = 0x0020;        // equipment word; bits 4-5 the initial video mode
  std::uint8_t ega_info = 0;               // BIOS data area 0040:0087
  std::function<std::uint8_t()> port_3ba;  // monochrome status port, one value per read
  int mouse_status = 0;                    // 0: no mouse driver
  int mouse_buttons = 0;
  // Free space of the current directory's file system; nothing when it cannot be read.
  std::function<std::optional<std::uint64_t>()> free_space;
};
Hardware& hardware();

// Path of the program's own executable, for its self-check; empty when there is none (tests).
void set_program_path(std::string path);
const std::string& program_path();

}  // namespace pc
