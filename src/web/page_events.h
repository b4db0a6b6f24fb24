// What the page hands the web console: the kinds of event its nextEvent reports, and the
// browser's keys the program takes. The page's script takes both from the module that
// page_tables writes, so neither side copies the other's numbers.
#pragma once

#include <cstdint>
#include <span>

#include "translation/terminal_keys.h"

namespace web {

enum EventKind : int {
  kNoEvent = 0,
  kKeyEvent = 1,    // a key as TermInput: TermKey, character or function number, modifiers
  kPasteEvent = 2,  // pasted text of this many UTF-8 bytes, taken with web_take_text
  kMouseEvent = 3,  // a mouse report: action, button, row and column of the PC cell
};

// What the page answers when the program asks it to store a file.
enum StoreAnswer : int { kStored = 0, kNameTaken = 1, kStoreFailed = 2 };

// A key of the browser's (KeyboardEvent.key) that gives no character, and the modifier
// combinations with which the program takes it; with any other the browser keeps it.
struct BrowserKey {
  const char* name;
  console::TermKey key;
  int value;           // the function key's number, or the character
  std::uint8_t taken;  // bit m set: taken with modifiers m (console::term_mod bits)
};

std::span<const BrowserKey> browser_keys();

}  // namespace web
