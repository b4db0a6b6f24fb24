// Inside TerminalConsole: its state and the parts its files share.
#pragma once

#include <termios.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_decoder.h"
#include "console/terminal_colours.h"
#include "console/terminal_console.h"

struct screen;  // curses' SCREEN

namespace console {

// What terminfo says about the terminal, read before program mode.
struct TerminalInfo {
  int colours = 0;
  int pairs = 0;
  std::string clear;            // clears the screen
  std::string restore;          // attributes off, cursor shape and visibility, normal screen
  std::string shape_underline;  // empty when terminfo offers no cursor shapes
  std::string shape_reset;
  std::string show_cursor;
};

// Checks TERM against terminfo; nothing (and `error` set) when it is unset, unknown or cannot
// address the cursor.
std::optional<TerminalInfo> probe_terminal(std::string& error);

// Bracketed paste: on while the program runs.
constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";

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
  bool lost = false;      // reading the terminal failed, or it hung up
  std::string keypad_on;  // cursor keys as terminfo wants them, the keypad numeric
  std::string keypad_off;

  // Drawing: the screen memory last asked for, and what the terminal shows.
  ScreenMemory wanted;
  bool have_wanted = false;
  bool deferred = false;  // asked for while keys were waiting
  ScreenMemory shown;
  bool shown_valid = false;
  int top = 0;
  int left = 0;
  bool underline_cursor = false;  // the shape last sent

  // terminal_draw.cpp
  void show(const ScreenMemory& screen, bool even_while_typing);
  void draw();
  void draw_too_small();
  void draw_cell(int row, int col, Cell cell, ColourDepth depth);
  void repaint_all();
  void set_cursor_shape(bool underline);

  // terminal_input.cpp
  void start_input();
  void input_modes_on();
  void input_modes_off();
  void pump();
  void read_terminal();
  bool deliver(KeyQueue& keys);
  void act_on_signals();
  void stop_here(bool whole_group);
  void suspend();
  void resume();
  void resize();
  void sleep_frame();

  // terminal_console.cpp
  void restore();
  Nanos monotonic() const;
};

}  // namespace console
