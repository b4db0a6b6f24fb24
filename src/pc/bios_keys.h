// BIOS keyboard codes of the keys the program and the console name: scan code high, character
// low. The one table of the letters' scan codes, for typing a letter and reading one back.
#pragma once

#include <cstdint>

namespace bios {

constexpr std::uint16_t key(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<std::uint16_t>(scan << 8 | ch);
}
constexpr std::uint8_t scan_of(int code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t char_of(int code) { return static_cast<std::uint8_t>(code & 0xFF); }

// The US-layout scan codes of the letter keys a to z.
constexpr std::uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The letter (0 for a) of a key that types one, either case; -1 for any other.
constexpr int letter_of(int code) {
  const int ch = char_of(code);
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  return -1;
}
// The letter of Alt with a letter key (its scan code, no character); -1 for any other key.
constexpr int alt_letter_of(int code) {
  if (char_of(code) != 0) return -1;
  for (int l = 0; l < 26; ++l)
    if (kLetterScans[l] == scan_of(code)) return l;
  return -1;
}

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kShiftTab = 0x0F00;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kCtrlLeft = 0x7300;
constexpr std::uint16_t kCtrlRight = 0x7400;
constexpr std::uint16_t kCtrlUp = 0x8D00;
constexpr std::uint16_t kCtrlDown = 0x9100;
constexpr std::uint16_t kCtrlHome = 0x7700;
constexpr std::uint16_t kCtrlEnd = 0x7500;
constexpr std::uint16_t kCtrlPgUp = 0x8400;
constexpr std::uint16_t kCtrlPgDn = 0x7600;
constexpr std::uint16_t kCtrlInsert = 0x9200;
constexpr std::uint16_t kCtrlDelete = 0x9300;
constexpr std::uint16_t kCtrlBackspace = 0x0E7F;
constexpr std::uint16_t kCtrlEnter = 0x1C0A;
constexpr std::uint16_t kInsert = 0x5200;
constexpr std::uint16_t kDelete = 0x5300;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kF3 = 0x3D00;
constexpr std::uint16_t kF7 = 0x4100;
constexpr std::uint16_t kF10 = 0x4400;

// F1 to F10 have consecutive scan codes.
constexpr std::uint16_t function_key(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }

}  // namespace bios
