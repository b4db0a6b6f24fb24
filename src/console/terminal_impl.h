// Inside TerminalConsole: its state and the parts its files share.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/meta_modes.h"
#include "console/terminal_colours.h"
#include "console/terminal_console.h"
#include "console/terminal_layout.h"
#include "translation/input_decoder.h"

struct screen;  // curses' SCREEN

namespace console {

// What terminfo says about the terminal, read before program mode.
struct TerminalInfo {
  int colours = 0;
  int pairs = 0;
  bool rgb = false;         // colours are 24-bit values
  bool alt_screen = false;  // program mode has a screen of its own, which ending leaves
  std::string clear;        // clears the screen and puts the cursor at the top left
  std::string leave_blank;  // without an alternate screen: clears what the program drew
  std::string
      restore;  // for a crash: attributes off, normal (or cleared) screen, cursor shape, shown
  std::string shape_underline;  // empty when terminfo offers no cursor shapes
  std::string shape_reset;      // the terminal's default cursor shape
  std::string show_cursor;
  bool ansi = false;        // cursor addressing is an ANSI control sequence: queries are safe
  bool xterm_meta = false;  // xterm's meta key modes (its smm is xterm's eight-bit input mode)
};

// Checks TERM against terminfo; nothing (and `error` set) when it is unset, unknown or cannot
// address the cursor.
std::optional<TerminalInfo> probe_terminal(std::string& error);

// Once curses has set the terminal up: it is never told to reset its palette.
void keep_palette();

// Sets the modes of standard input once their change is done (output drained), trying again
// when a signal interrupts the wait.
void set_input_modes(const termios& modes);
// A poll() timeout for what is left of a wait: whole milliseconds, rounded up; 0 once it is over.
int milliseconds_until(Nanos left);

// Bracketed paste: on while the program runs.
constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";
// Mouse reports (presses, releases, the wheel) in the SGR form: on while the program asks.
constexpr std::string_view kMouseOn = "\033[?1000h\033[?1006h";
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1000l";

struct TerminalConsole::Impl {
  TerminalInfo info;
  termios saved_modes{};
  ColourDepth depth = ColourDepth::kMono;
  bool utf8 = true;
  Nanos clock_at_open{};
  Nanos monotonic_at_open{};

  screen* curses = nullptr;
  bool started = false;
  bool restored = false;

  // Input: the terminal's bytes are read as they arrive and decoded into keys, handed to the
  // program one at a time.
  std::optional<InputDecoder> decoder;
  std::deque<InputEvent> events;
  bool lost = false;          // reading the terminal failed, or it hung up
  bool mouse_wanted = false;  // the program asks for mouse events
  bool held = false;          // decoded while the queue was full, bytes left unread
  // The last moment the terminal was seen with nothing waiting: bytes read later came after it,
  // and what came up to it has been read. Bytes waiting for more are decided only by it.
  Nanos quiet_at{};
  std::string keypad_on;  // cursor keys as terminfo wants them, the keypad numeric
  std::string keypad_off;
  MetaModeChange meta;  // Alt as an Esc prefix, on while the program runs
  // Bytes read among the replies to the query, with their times, for the decoder.
  struct Typed {
    std::string bytes;
    Nanos at, since;
  };
  std::vector<Typed> typed_while_asking;

  // Drawing: the screen memory last asked for, and what the terminal shows.
  ScreenMemory wanted;
  bool have_wanted = false;
  bool deferred = false;  // asked for while keys were waiting
  ScreenMemory shown;
  std::array<int, kRows> shown_rows{};  // the PC row on each row of the view
  bool shown_valid = false;
  TermSize terminal;              // as decided from the terminal's report
  View view;                      // where the PC screen shows in the curses screen
  bool underline_cursor = false;  // the shape last sent

  // terminal_size.cpp
  void open_screen();              // newterm, sized as the terminal is
  void fit_terminal();             // resize_term to the terminal's size now
  void put_back_size_variables();  // LINES and COLUMNS as they were before open_screen()
  // A key for the program (true); while the screen does not fit, none but Esc, which ends the
  // program.
  bool deliver(std::uint16_t code, KeyQueue& keys);
  void draw_too_small();

  // terminal_draw.cpp
  void show(const ScreenMemory& screen, bool even_while_typing);
  void draw();
  void draw_cell(int row, int col, Cell cell, ColourDepth depth);
  void repaint_all();
  void set_cursor_shape(bool underline);

  // terminal_input.cpp
  void start_input();
  void input_modes_on();
  void input_modes_off();
  void set_mouse_reporting(bool on);
  bool reading_stopped() const;  // so many keys wait that the terminal is left unread
  bool poll_terminal();          // false when the terminal could not be asked
  // What a poll of the terminal found; `asked`: whether it asked for input.
  void take_input(short revents, bool asked);
  // When bytes waiting for more are to be decided without it, unless decisions wait for room.
  std::optional<Nanos> decision_due() const;
  void decode();
  void pump();
  [[noreturn]] void end_lost();
  std::optional<pc::MouseEvent> pc_mouse(pc::MouseEvent at) const;
  bool next_key(KeyQueue& keys);
  void act_on_signals();
  void stop_here(bool whole_group);
  void suspend();
  void resume();
  void resize();
  void sleep_frame();

  // terminal_meta_modes.cpp
  // Before input starts: asks the terminal the state of its meta key modes, sets `meta`.
  void ask_meta_modes();
  // Once input has started: turns them on, from then on with the keypad's modes (so at suspend
  // and resume too), and hands the keys typed during the query to the decoder.
  void meta_modes_on();

  // terminal_console.cpp
  // The signal handlers, with what a crash writes to put the terminal back.
  void install_signals();
  void restore();
  Nanos monotonic() const;
};

}  // namespace console
