/*
 * Turns a decoded terminal key into the BIOS code a PC keyboard would give. The code is first
 * picked without regard to Alt, from fixed pairs, function key ranges or the character itself; Alt
 * is then applied to that result. A key left without a code in the first stage skips the second.
 */
#include "translation/terminal_keys.h"

#include "pc/bios_keys.h"
#include "translation/keymap.h"

namespace console {

namespace {

using namespace term_mod;

struct NamedCodes {
  std::uint16_t plain, ctrl;
};

// Plain and Ctrl codes of the keys that give no character (Shift changes none of them).
NamedCodes named_codes(TermKey key) {
  switch (key) {
    case TermKey::kUp:
      return {bios::kUp, bios::kCtrlUp};
    case TermKey::kDown:
      return {bios::kDown, bios::kCtrlDown};
    case TermKey::kLeft:
      return {bios::kLeft, bios::kCtrlLeft};
    case TermKey::kRight:
      return {bios::kRight, bios::kCtrlRight};
    case TermKey::kHome:
      return {bios::kHome, bios::kCtrlHome};
    case TermKey::kEnd:
      return {bios::kEnd, bios::kCtrlEnd};
    case TermKey::kPgUp:
      return {bios::kPgUp, bios::kCtrlPgUp};
    case TermKey::kPgDn:
      return {bios::kPgDn, bios::kCtrlPgDn};
    case TermKey::kInsert:
      return {bios::kInsert, bios::kCtrlInsert};
    case TermKey::kDelete:
      return {bios::kDelete, bios::kCtrlDelete};
    case TermKey::kBackTab:
      return {bios::kShiftTab, bios::kShiftTab};
    case TermKey::kBackspace:
      return {bios::kBackspace, bios::kCtrlBackspace};
    case TermKey::kEnter:
      return {bios::kEnter, bios::kCtrlEnter};
    default:
      return {0, 0};
  }
}

// F1 to F10 and F11/F12 with Shift or Ctrl: the enhanced keyboard's codes.
std::optional<std::uint16_t> function_code(int n, std::uint8_t mods) {
  if (n < 1 || n > 12) return std::nullopt;
  if (n <= 10) {
    // Ctrl is tested first, so it wins over Shift. Shift+F3 is 0x54 + 3 - 1 = 0x56.
    int first = (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
    return bios::key(static_cast<std::uint8_t>(first + n - 1), 0);
  }
  // F11 and F12 lie outside the runs of F1 to F10, so they count from 11: Ctrl+F12 is 0x89 + 1 =
  // 0x8A.
  int first = (mods & kCtrl) ? 0x89 : (mods & kShift) ? 0x87 : 0x85;
  return bios::key(static_cast<std::uint8_t>(first + n - 11), 0);
}

std::optional<std::uint16_t> code_without_alt(const TermInput& input) {
  switch (input.key) {
    case TermKey::kChar:
      // The modifiers are not looked at here: ch 1 by itself already gives Ctrl+A.
      return bios_code_for_char(input.ch);
    case TermKey::kFunction:
      return function_code(input.number, input.mods);
    case TermKey::kOther:
      return std::nullopt;
    default: {
      NamedCodes codes = named_codes(input.key);
      return (input.mods & kCtrl) ? codes.ctrl : codes.plain;
    }
  }
}

}  // namespace

std::optional<std::uint16_t> bios_code_for_input(const TermInput& input) {
  auto code = code_without_alt(input);
  // For function keys Shift and Ctrl vanish under Alt: Alt+Shift+F3 goes from 0x56 to 0x6A, the
  // code Alt+F3 reaches from 0x3D.
  if (code && (input.mods & kAlt)) return alt_code_for(*code);
  return code;
}

}  // namespace console
