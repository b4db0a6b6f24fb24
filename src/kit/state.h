// Internal to the window kit: the window list over the background layer, and the helpers the
// operations share.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "kit/kit.h"

namespace kit::detail {

using Layer = std::array<std::array<pc::Cell, pc::kCols>, pc::kRows>;

// A blank cell as the BIOS leaves it.
constexpr pc::Cell kBlank{' ', 0x07};

// A rectangle of screen cells, rows [top, bottom) and columns [left, right), within the screen.
struct Area {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool empty() const { return top >= bottom || left >= right; }
};
constexpr Area kWholeScreen{0, 0, pc::kRows, pc::kCols};
// The smallest area holding both.
Area span(const Area& a, const Area& b);

struct Kit {
  Layer background{};                          // what the v_* calls wrote
  std::vector<std::unique_ptr<WINDOW>> stack;  // back to front; the last one is active
  std::vector<WINDOWPTR> view;                 // the same windows as handles, for kit::windows()
  std::uint64_t last_id = 0;                   // identities only grow, so none comes back
  std::optional<pc::ScreenMemory> recorded;    // the screen at wn_init, for wn_exit
  // Where screen memory may differ from a composition: direct writes over open windows, which
  // the next composition puts right.
  Area unsettled = kWholeScreen;
};
Kit& state();

// Appends the window at the front under a new identity, the handle to it returned;
// refresh_view brings kit::windows() in step with the stack.
WINDOWPTR add_window(std::unique_ptr<WINDOW> wn);
void refresh_view();
// Takes windows off the stack (all of them, or the one given) and frees them.
void close_all();
void close_window(WINDOW* wn);

// The window if it is open, else null (so null and closed handles are harmless).
WINDOW* find(WINDOWPTR wn);

// The screen cells a window covers (its frame included), cut at the screen's edges.
Area area_of(const WINDOW& wn);
// Background and windows, back to front, into screen memory over `area` (and wherever direct
// writes left it unsettled). The cursor is left alone.
void compose(const Area& area);
void compose();  // the whole screen
// The window's cells onto screen memory, as they show when it is in front of every other.
void paint(const WINDOW& wn);
// Shows a window that has just been drawn in: only its own cells when it is in front of every
// other (as drawing brings it), else a composition of its area.
void show(const WINDOW& wn);
// show() after writing within one row (interior coordinates, frame rows included): only that
// row's cells.
void show_row(const WINDOW& wn, int row);
// Brings the window to the front if it is not already there, and shows it there; true when
// the order changed.
bool raise(WINDOW& wn);
// Records that a direct write went to a cell: over an open window it unsettles the screen.
void direct_write_at(int row, int col);

// The window's attribute as shown: turned into monochrome on a monochrome display.
int shown_attribute(int atrib);

// The settings as at program start.
void reset_settings();

// a + b held within int: a position the caller put far past the screen stays past it instead of
// overflowing.
inline int add_clamped(long long a, long long b) {
  return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

// Thickness of the frame: 1, or 0 for a frameless window.
inline int frame(const WINDOW& wn) { return wn.framed ? 1 : 0; }
// Open windows fit on the screen, so their outer sizes are small.
inline int outer_width(const WINDOW& wn) { return wn.width + 2 * frame(wn); }
inline int outer_height(const WINDOW& wn) { return wn.height + 2 * frame(wn); }

// Whether a window of this outer size fits on the screen with its corner at row, col.
bool fits(int row, int col, int outer_w, int outer_h);

// Writes one cell at interior coordinates; rows -1 and height are the frame rows of a framed
// window. Cells outside the window or right of the interior are dropped.
void put(WINDOW& wn, int row, int col, std::uint8_t ch, std::uint8_t attr);

// Moves the hardware cursor to the output position when tracking is on and it is on screen.
void track_cursor(const WINDOW& wn);

// The frame in the frame attribute and the interior as spaces in the window attribute.
void draw_blank_window(WINDOW& wn);

}  // namespace kit::detail
