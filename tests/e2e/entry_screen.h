// Where the program's first screen puts things, as the terminal shows them.
#pragma once

#include "pty_terminal.h"

namespace e2e {

// Terminal palette indices of the PC colours the screen uses.
constexpr int kBlue = 4;
constexpr int kCyan = 6;
constexpr int kLightGrey = 7;
constexpr int kLightBlue = 12;
constexpr int kYellow = 11;

// Screen position of line `line`, column `column` of the quote (both from 1).
constexpr Position quote_cell(int line, int column) { return {5 + line, 7 + column}; }

// The entry editor is ready for keys: the whole first screen is drawn and the cursor waits on
// line 1, column 1.
inline bool wait_for_entry(PtyTerminal& term) {
  return term.wait_for([&] {
    return term.text(1, 29, 11) == "GLYPHWRIGHT" && term.text(20, 64, 7) == "F1=Help" &&
           term.text(13, 26, 10) == "Press HOME" && term.cursor() == quote_cell(1, 1) &&
           term.cursor_visible();
  });
}

}  // namespace e2e
