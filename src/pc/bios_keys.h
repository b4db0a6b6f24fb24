// BIOS keyboard codes of the keys the program and the console name.
#pragma once

#include <cstdint>

namespace bios {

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
constexpr std::uint16_t kInsert = 0x5200;
constexpr std::uint16_t kDelete = 0x5300;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kF3 = 0x3D00;
constexpr std::uint16_t kF7 = 0x4100;
constexpr std::uint16_t kF10 = 0x4400;

// F1 to F10 have consecutive scan codes.
constexpr std::uint16_t function_key(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }

}  // namespace bios
