#include "translation/keymap.h"

#include <array>

#include "pc/bios_keys.h"
#include "translation/cp437.h"

namespace console {

namespace {

constexpr std::uint16_t code(std::uint8_t scan, std::uint8_t ch) { return bios::key(scan, ch); }

// US-layout scan code of each printable ASCII character, shifted or not.
constexpr std::array<std::uint8_t, 128> kScanCodes = [] {
  std::array<std::uint8_t, 128> s{};
  struct Key {
    std::uint8_t scan;
    char plain, shifted;
  };
  constexpr Key kKeys[] = {
      {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},
      {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('}, {0x0B, '0', ')'},
      {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x1A, '[', '{'},  {0x1B, ']', '}'}, {0x27, ';', ':'},
      {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
      {0x35, '/', '?'},  {0x39, ' ', ' '},
  };
  for (const Key& k : kKeys) {
    s[static_cast<unsigned char>(k.plain)] = k.scan;
    s[static_cast<unsigned char>(k.shifted)] = k.scan;
  }
  for (std::size_t l = 0; l < 26; ++l) s['a' + l] = s['A' + l] = bios::kLetterScans[l];
  return s;
}();

// Control bytes that are not Ctrl+letter: Ctrl+2 (no character on the PC), Esc, Ctrl+\, Ctrl+],
// Ctrl+6, Ctrl+-.
constexpr std::uint16_t control_code(std::uint8_t byte) {
  switch (byte) {
    case 0:
      return 0x0300;
    case 8:
    case 127:
      return bios::kBackspace;
    case 9:
      return bios::kTab;
    case 10:  // a line break, as pasted text holds it
    case 13:
      return bios::kEnter;
    case 27:
      return bios::kEsc;
    case 28:
      return 0x2B1C;
    case 29:
      return 0x1B1D;
    case 30:
      return 0x071E;
    case 31:
      return 0x0C1F;
    default:  // Ctrl+letter: the letter's scan code
      return code(kScanCodes['a' + byte - 1], byte);
  }
}

// Alt with a key that gives no character: the BIOS's Alt code for the scan code, or nothing.
constexpr std::uint8_t alt_scan_for_extended(std::uint8_t scan) {
  switch (scan) {
    case 0x47:  // Home
    case 0x77:  // Ctrl+Home
      return 0x97;
    case 0x48:  // Up
    case 0x8D:
      return 0x98;
    case 0x49:  // PgUp
    case 0x84:
      return 0x99;
    case 0x4B:  // Left
    case 0x73:
      return 0x9B;
    case 0x4D:  // Right
    case 0x74:
      return 0x9D;
    case 0x4F:  // End
    case 0x75:
      return 0x9F;
    case 0x50:  // Down
    case 0x91:
      return 0xA0;
    case 0x51:  // PgDn
    case 0x76:
      return 0xA1;
    case 0x52:  // Insert
    case 0x92:
      return 0xA2;
    case 0x53:  // Delete
    case 0x93:
      return 0xA3;
    case 0x0F:  // Shift+Tab
    case 0x94:  // Ctrl+Tab
      return 0xA5;
    case 0x85:  // F11, Shift/Ctrl+F11
    case 0x87:
    case 0x89:
      return 0x8B;
    case 0x86:  // F12
    case 0x88:
    case 0x8A:
      return 0x8C;
    default:
      break;
  }
  if (scan >= 0x3B && scan <= 0x44) return scan - 0x3B + 0x68;  // F1 to F10
  if (scan >= 0x54 && scan <= 0x5D) return scan - 0x54 + 0x68;  // Shift+F1 to F10
  if (scan >= 0x5E && scan <= 0x67) return scan - 0x5E + 0x68;  // Ctrl+F1 to F10
  return 0;
}

// Alt with a key the PC has no Alt code for; no screen acts on it.
constexpr std::uint16_t kAltUnknown = 0xFF00;

}  // namespace

std::uint16_t bios_code_for_byte(std::uint8_t byte) {
  if (byte >= 0x80) return byte;
  if (byte < 0x20 || byte == 0x7F) return control_code(byte);
  return code(kScanCodes[byte], byte);
}

std::optional<std::uint16_t> bios_code_for_char(char32_t ch) {
  if (ch < 0x80) return bios_code_for_byte(static_cast<std::uint8_t>(ch));
  if (auto byte = unicode_to_cp437(ch)) return *byte;
  return std::nullopt;
}

std::uint16_t alt_code_for(std::uint16_t key) {
  const std::uint8_t scan = bios::scan_of(key);
  const std::uint8_t ch = bios::char_of(key);
  if (ch == 0) {
    if (std::uint8_t alt = alt_scan_for_extended(scan)) return code(alt, 0);
    // Already an Alt code, or a key without one (Ctrl+2 is handled as the digit below).
    if (scan == 0x03) return code(0x79, 0);
    return scan != 0 ? key : kAltUnknown;
  }
  if (scan == 0) return kAltUnknown;                              // a code page 437 byte
  if (scan >= 0x02 && scan <= 0x0D) return code(scan + 0x76, 0);  // digits, - and =
  if (scan == 0x0F) return code(0xA5, 0);                         // Tab
  return code(scan, 0);  // letters, punctuation, Esc, Backspace, Enter, Space
}

}  // namespace console
