// Where the PC's 80 x 25 screen goes in a terminal of some size, and what size to believe.
// Pure, so tests can check every case; the curses side only applies it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

struct TermSize {
  int rows = 0;
  int cols = 0;
  bool operator==(const TermSize&) const = default;
};

// The smallest terminal the program runs in: a shorter one leaves out the rows the program
// names as spare (ScreenMemory::spare_rows), two at most.
constexpr TermSize kMinimumSize{kRows - static_cast<int>(pc::SpareRows{}.size()), kCols};

// The terminal's size: what it reports, per dimension; where it reports 0, the LINES and COLUMNS
// variables when they hold a number, else the PC's 80 x 25 (never terminfo's default).
TermSize decide_size(TermSize reported, const char* lines, const char* columns);

// The size curses works with. Past a size no display has, only the PC screen's own size in that
// dimension (drawn from the top or left edge), so memory and time stay bounded.
TermSize curses_size(TermSize terminal);

// Where the PC screen shows in a curses screen of `size`.
struct View {
  bool fits = false;  // at least kMinimumSize
  int top = 0;
  int left = 0;
  int rows = kRows;  // PC rows shown: 25, or as many as a shorter terminal has
  bool operator==(const View&) const = default;
};
View view_for(TermSize size);

// The PC row each terminal row of the view shows, top to bottom (view.rows of them): every row
// but the screen's spare rows, as many of them as the view is short of 25. A spare row out of
// range is ignored; should too few be left out, the rows below the view's are.
std::array<int, kRows> rows_shown(const ScreenMemory& screen, const View& view);

// The terminal row of the view that shows PC row `row`; nothing when the view leaves it out.
std::optional<int> view_row_of(const std::array<int, kRows>& rows, const View& view, int row);

// The lines of the message shown while the terminal is smaller than kMinimumSize, each fitting
// its width, as many as its height allows.
std::vector<std::string> too_small_lines(TermSize terminal);

}  // namespace console
