// Which key each escape sequence stands for: the terminal type's terminfo strings over the
// sequences real emulators send whatever their terminfo entry says.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "translation/terminal_keys.h"

namespace console {

// Where a sequence comes from; a stronger source replaces a weaker one.
enum class KeySource : std::uint8_t {
  kEmulator,          // seen in the wild from xterm, VTE, rxvt, tmux/screen, the Linux console
  kTerminfo,          // the terminal type's own entry
  kTerminfoFunction,  // the entry names it a function key (vt100 has F5 to F10 on its keypad)
};

class KeyTable {
 public:
  struct Entry {
    TermInput input;
    KeySource source;
  };

  // Keeps an existing entry of the same or a stronger source.
  void add(std::string_view sequence, TermInput input, KeySource source);
  const Entry* find(std::string_view sequence) const;

 private:
  std::unordered_map<std::string, Entry> entries_;
};

// The emulators' sequences: cursor and editing keys in both modes, F1 to F12, xterm's modified
// keys.
void add_emulator_keys(KeyTable& table);

// F13 and up are F1 to F12 with modifiers, as xterm numbers them; nothing for F0 or beyond F72.
TermInput numbered_function_key(int n);

}  // namespace console
