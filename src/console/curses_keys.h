// The curses side of the key map: which key a curses key code stands for, and the common
// escape sequences that a terminal's terminfo entry may lack.
#pragma once

#include <unordered_map>

#include "console/terminal_keys.h"

namespace console {

class CursesKeys {
 public:
  // Teaches curses the alternatives; after keypad() is on for the screen.
  void install();
  // The key of a code get_wch returned with KEY_CODE_YES (not KEY_RESIZE).
  TermInput classify(int code) const;

 private:
  std::unordered_map<int, TermInput> learned_;
};

}  // namespace console
