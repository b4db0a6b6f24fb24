// The browser's keys the program takes. Whatever a program key does not need stays the
// browser's: Ctrl with Up, Down, Home, End, Page Up and Page Down (tabs, scrolling), Alt+Left
// (back), Shift+Insert (paste), Shift+F10 (the context menu), and F5, F6, F8, F9, F11, F12. The
// page's key map takes F5 in the assist mode, for its pencil view, as it takes Alt with a letter.
#include "web/page_events.h"

namespace web {

namespace {

using console::TermKey;
namespace mod = console::term_mod;

constexpr std::uint8_t with(std::initializer_list<std::uint8_t> combinations) {
  std::uint8_t bits = 0;
  for (std::uint8_t m : combinations) bits |= static_cast<std::uint8_t>(1u << m);
  return bits;
}

constexpr std::uint8_t kPlain = with({0});
constexpr std::uint8_t kShifted = with({0, mod::kShift});
// Ctrl+Left and Ctrl+Right move by five columns on both screens.
constexpr std::uint8_t kSideways = with({0, mod::kShift, mod::kCtrl});

constexpr BrowserKey kKeys[] = {
    {"ArrowUp", TermKey::kUp, 0, kShifted},
    {"ArrowDown", TermKey::kDown, 0, kShifted},
    {"ArrowLeft", TermKey::kLeft, 0, kSideways},
    {"ArrowRight", TermKey::kRight, 0, kSideways},
    {"Home", TermKey::kHome, 0, kShifted},
    {"End", TermKey::kEnd, 0, kShifted},
    {"PageUp", TermKey::kPgUp, 0, kShifted},
    {"PageDown", TermKey::kPgDn, 0, kShifted},
    {"Insert", TermKey::kInsert, 0, kPlain},
    {"Delete", TermKey::kDelete, 0, kPlain},
    {"Backspace", TermKey::kBackspace, 0, kShifted},
    {"Enter", TermKey::kEnter, 0, kShifted},
    // Shift+Tab is the PC's back-tab key.
    {"Tab", TermKey::kChar, '\t', kShifted},
    {"Escape", TermKey::kChar, 0x1B, kShifted},
    // The function keys the screens act on: help, analysis, clear, the key, save, re-edit.
    {"F1", TermKey::kFunction, 1, kPlain},
    {"F2", TermKey::kFunction, 2, kPlain},
    {"F3", TermKey::kFunction, 3, kPlain},
    {"F4", TermKey::kFunction, 4, kPlain},
    {"F7", TermKey::kFunction, 7, kPlain},
    {"F10", TermKey::kFunction, 10, kPlain},
};

}  // namespace

std::span<const BrowserKey> browser_keys() { return kKeys; }

}  // namespace web
