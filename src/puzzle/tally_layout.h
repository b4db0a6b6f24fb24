// Where the tally box is and where each letter's entry lies in it: the one place that knows.
#pragma once

#include "puzzle/state.h"

namespace tally {

// The box: frame corner on the screen, interior size, attribute.
constexpr int kRow = 16, kCol = 8, kWidth = 62, kHeight = 4;
constexpr int kAttr = 0x17;
constexpr int kRowsPerColumn = 4;
constexpr int kColumnWidth = 9;  // an entry and its separator
constexpr int kColumns = 7;
constexpr int kAssignmentOffset = 6;  // the assigned capital, after "nn c= "
constexpr int kEntryWidth = 8;        // up to the separator

// Interior row and column of cipher letter `letter`'s entry.
constexpr int entry_row(int letter) { return letter % kRowsPerColumn; }
constexpr int entry_col(int letter) { return kColumnWidth * (letter / kRowsPerColumn); }
constexpr int assignment_col(int letter) { return entry_col(letter) + kAssignmentOffset; }

// The cipher letter whose entry covers screen cell (row, col), or -1.
constexpr int letter_at(int row, int col) {
  const int r = row - (kRow + 1), c = col - (kCol + 1);
  if (r < 0 || r >= kRowsPerColumn || c < 0 || c >= kWidth) return -1;
  if (c % kColumnWidth >= kEntryWidth) return -1;  // a separator
  const int letter = (c / kColumnWidth) * kRowsPerColumn + r;
  return letter < kLetterCount ? letter : -1;
}

}  // namespace tally

// The capital assigned to `letter`, or a space, at its entry's assignment column.
void print_assignment(int letter);
// Every assignment column that does not show its letter's assignment drawn again.
void show_assignments();
