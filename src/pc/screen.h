// The PC's text screen as video memory holds it.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One text-mode cell: a code page 437 byte and a PC attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The rows a terminal shorter than the screen leaves out, in the order it gives them up: the
// first in 24 rows, both in 23. The program says which rows of what it shows hold nothing a
// person needs; by default the bottom row and row 22, which hold only background.
using SpareRows = std::array<int, 2>;
constexpr SpareRows kDefaultSpareRows = {24, 22};

// Video memory as the PC holds it, plus the cursor and mode state.
struct ScreenMemory {
  std::array<std::array<Cell, kCols>, kRows> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  int cursor_start = 6;  // scan lines of the cursor shape
  int cursor_end = 7;
  int mode = 3;  // 3 colour text, 7 monochrome text
  int border = 0;
  SpareRows spare_rows = kDefaultSpareRows;
};

}  // namespace pc
