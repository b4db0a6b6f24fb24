// The key strings of the terminal type, from its terminfo entry.
#pragma once

#include <string>

#include "translation/key_table.h"

namespace console {

// Adds every key of the current terminfo entry (set up by curses) that the PC has.
void add_terminfo_keys(KeyTable& table);

// The terminal's keypad transmit mode without its application keypad: the cursor keys send what
// terminfo's key strings say, the keypad its digits. `off` puts both back.
struct KeypadModes {
  std::string on;
  std::string off;
};
KeypadModes keypad_modes();

}  // namespace console
