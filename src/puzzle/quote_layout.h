// Where the quote window is and where each cell of the quote lies in it: the one place that
// knows, beside the tally box's layout.
#pragma once

#include "puzzle/state.h"

namespace quote_layout {

// The window: frame corner on the screen, interior size, text and frame attributes.
constexpr int kRow = 4, kCol = 6, kWidth = 66, kHeight = 9;
constexpr int kAttr = 0x17, kFrameAttr = 0x1E;
// Buffer row r on interior row r + 1, buffer column k on interior column k.
constexpr int kFirstLineRow = kRow + 2;  // the screen row of buffer row 0
constexpr int kColumnZero = kCol + 1;    // the screen column of buffer column 0

// The buffer row (0 to 6) shown on screen row `row`, or -1.
constexpr int line_at(int row) {
  const int r = row - kFirstLineRow;
  return r >= 0 && r < kQuoteLines ? r : -1;
}
// The buffer column shown on screen column `col` (outside 1 to 64 where the cell is no quote
// cell).
constexpr int column_at(int col) { return col - kColumnZero; }

}  // namespace quote_layout
