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

// The smallest terminal the program runs in: row 24 of the PC screen holds only background
// except under the help window, so a 24-row terminal leaves it out.
constexpr TermSize kMinimumSize{24, 80};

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
  int rows = kRows;  // PC rows shown: 25, or 24 in a 24-row terminal
  bool operator==(const View&) const = default;
};
View view_for(TermSize size);

// The PC row each terminal row of the view shows, top to bottom (view.rows of them). In a 24-row
// view that is rows 0 to 23, except that the help window's bottom border takes the place of its
// last interior row, which is always empty, so the window shows closed with its text whole.
std::array<int, kRows> rows_shown(const ScreenMemory& screen, const View& view);

// The lines of the message shown while the terminal is smaller than kMinimumSize, each fitting
// its width, as many as its height allows.
std::vector<std::string> too_small_lines(TermSize terminal);

}  // namespace console
