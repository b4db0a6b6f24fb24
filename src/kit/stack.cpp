// The window list: composition over the background, raising, moving, closing, start and end.
#include <algorithm>

#include "kit/state.h"

namespace kit::detail {

Kit& state() {
  static Kit kit = [] {
    Kit k;
    for (auto& row : k.background) row.fill(kBlank);
    return k;
  }();
  return kit;
}

void refresh_view() {
  auto& kit = state();
  kit.view.clear();
  for (auto& wn : kit.stack) kit.view.push_back(WINDOWPTR(wn->id));
}

namespace {
auto position_of(const WINDOW* wn) {
  auto& stack = state().stack;
  return std::find_if(stack.begin(), stack.end(), [wn](const auto& p) { return p.get() == wn; });
}
}  // namespace

// Matching goes by identity, not address, so a handle to a closed window finds nothing even if a
// newer window occupies the same memory.
WINDOW* find(WINDOWPTR wn) {
  if (wn == nullptr) return nullptr;
  for (auto& p : state().stack)
    if (p->id == wn.id()) return p.get();
  return nullptr;
}

Area span(const Area& a, const Area& b) {
  // An empty area must stay out of the min and max: {0, 0, 0, 0} with the single cell {5, 10, 6,
  // 11} would otherwise stretch to {0, 0, 6, 11}.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
          std::max(a.right, b.right)};
}

namespace {
// Rows [top, bottom) and columns [left, right) of the screen, each sum taken wide so that far
// positions stay far.
Area clipped(long long top, long long left, long long bottom, long long right) {
  auto within = [](long long v, int limit) {
    return static_cast<int>(std::clamp<long long>(v, 0, limit));
  };
  return {within(top, pc::kRows), within(left, pc::kCols), within(bottom, pc::kRows),
          within(right, pc::kCols)};
}

// Areas that do not meet give top >= bottom or left >= right, which empty() reports, so no
// separate overlap test is needed.
Area intersect(const Area& a, const Area& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}

// The window's cells within `area` onto screen memory.
void paint_within(const WINDOW& wn, const Area& area) {
  const Area cut = intersect(area_of(wn), area);
  if (cut.empty()) return;
  auto& screen = pc::video();
  const int w = outer_width(wn);
  for (int sr = cut.top; sr < cut.bottom; ++sr) {
    // For a window at row 5, col 10 with an outer width of 12, screen row 7, col 12 is cell (7 -
    // 5) * 12 + 12 - 10 = 26.
    const pc::Cell* from =
        &wn.cells[static_cast<std::size_t>((sr - wn.row) * w + cut.left - wn.col)];
    std::copy(from, from + (cut.right - cut.left), &screen.cells[sr][cut.left]);
  }
}
}  // namespace

Area area_of(const WINDOW& wn) {
  return clipped(wn.row, wn.col, static_cast<long long>(wn.row) + outer_height(wn),
                 static_cast<long long>(wn.col) + outer_width(wn));
}

void paint(const WINDOW& wn) { paint_within(wn, kWholeScreen); }

void compose(const Area& requested) {
  auto& kit = state();
  // The unsettled cells join the request before their record is cleared, so even a small or empty
  // request repairs earlier direct writes.
  const Area area = span(requested, kit.unsettled);
  kit.unsettled = {};
  if (area.empty()) return;
  // Nothing behind the front-most window that covers the whole area can show.
  std::size_t first = 0;
  bool covered = false;
  // The search runs from the front and stops at the first window that covers the area by itself.
  // Windows that cover it only together do not count; then the background and the whole stack are
  // painted.
  for (std::size_t i = kit.stack.size(); i-- > 0 && !covered;) {
    const Area cover = area_of(*kit.stack[i]);
    covered = cover.top <= area.top && cover.left <= area.left && cover.bottom >= area.bottom &&
              cover.right >= area.right;
    if (covered) first = i;
  }
  auto& screen = pc::video();
  if (!covered)
    for (int r = area.top; r < area.bottom; ++r)
      std::copy(&kit.background[r][area.left], &kit.background[r][0] + area.right,
                &screen.cells[r][area.left]);
  for (std::size_t i = first; i < kit.stack.size(); ++i) paint_within(*kit.stack[i], area);
}

void compose() { compose(kWholeScreen); }

void show(const WINDOW& wn) {
  const auto& stack = state().stack;
  if (stack.empty() || stack.back().get() != &wn) {
    compose(area_of(wn));
    return;
  }
  // Nothing lies above it, so the rest of the screen is as it was.
  paint(wn);
}

void show_row(const WINDOW& wn, int row) {
  // Row 2 of a framed window at screen row 5 is screen row 5 + 1 + 2 = 8. A row outside the window
  // leaves an empty area, so none of its cells are painted.
  const long long sr = static_cast<long long>(wn.row) + frame(wn) + row;
  const Area cells = intersect(area_of(wn), clipped(sr, 0, sr + 1, pc::kCols));
  const auto& stack = state().stack;
  if (stack.empty() || stack.back().get() != &wn)
    compose(cells);
  else
    paint_within(wn, cells);
}

bool raise(WINDOW& wn) {
  auto& stack = state().stack;
  auto it = position_of(&wn);
  if (it == stack.end() || it + 1 == stack.end()) return false;
  // With A B C D from back to front, raising B gives A C D B, so the others keep their order. Only
  // cells under B can change, which is why composing its area is enough.
  std::rotate(it, it + 1, stack.end());
  refresh_view();
  compose(area_of(wn));
  return true;
}

void direct_write_at(int row, int col) {
  auto& kit = state();
  // The record is one rectangle, not a list of cells: writes at (2, 3) and (10, 40) unsettle rows
  // 2 to 10 and columns 3 to 40.
  if (!kit.stack.empty()) kit.unsettled = span(kit.unsettled, {row, col, row + 1, col + 1});
}

bool fits(int row, int col, int outer_w, int outer_h) {
  return row >= 0 && col >= 0 && outer_w >= 0 && outer_h >= 0 &&
         static_cast<long long>(row) + outer_h <= pc::kRows &&
         static_cast<long long>(col) + outer_w <= pc::kCols;
}

void track_cursor(const WINDOW& wn) {
  if (!wn.sync) return;
  long long row = static_cast<long long>(wn.row) + frame(wn) + wn.out_row;
  long long col = static_cast<long long>(wn.col) + frame(wn) + wn.out_col;
  // An output position off the screen leaves the cursor where it was.
  if (row < 0 || row >= pc::kRows || col < 0 || col >= pc::kCols) return;
  pc::video().cursor_row = static_cast<int>(row);
  pc::video().cursor_col = static_cast<int>(col);
}

WINDOWPTR add_window(std::unique_ptr<WINDOW> wn) {
  auto& kit = state();
  wn->id = ++kit.last_id;
  // The handle is made before the move below, which leaves wn null.
  const WINDOWPTR handle(wn->id);
  kit.stack.push_back(std::move(wn));
  refresh_view();
  return handle;
}

void close_all() {
  state().stack.clear();
  refresh_view();
}

void close_window(WINDOW* wn) {
  auto& stack = state().stack;
  auto it = position_of(wn);
  if (it == stack.end()) return;
  stack.erase(it);
  refresh_view();
}

}  // namespace kit::detail

namespace kit {

const std::vector<WINDOWPTR>& windows() { return detail::state().view; }

std::size_t window_bytes() {
  const auto& kit = detail::state();
  // Capacity is counted rather than size, so room the vectors keep after windows close is
  // included.
  std::size_t bytes =
      kit.stack.capacity() * sizeof(kit.stack[0]) + kit.view.capacity() * sizeof(kit.view[0]);
  for (const auto& wn : kit.stack)
    bytes += sizeof(WINDOW) + wn->cells.capacity() * sizeof(pc::Cell);
  return bytes;
}

// Handles from before find nothing either: identities go on growing.
void reset() {
  auto& kit = detail::state();
  kit.stack.clear();
  kit.view.clear();
  kit.recorded.reset();
  for (auto& row : kit.background) row.fill(detail::kBlank);
  // Screen memory is not written here; marking all of it unsettled makes the next composition
  // repaint everything.
  kit.unsettled = detail::kWholeScreen;
  detail::reset_settings();
}

}  // namespace kit

using namespace kit::detail;

int wn_init() {
  auto& kit = state();
  close_all();
  kit.recorded = pc::video();
  // What the screen shows now becomes the layer that windows uncover when they move or close.
  kit.background = pc::video().cells;
  kit.unsettled = {};  // no window, and the background is the screen
  wns_mtflg = pc::video_mode() == 7 ? 7 : 0;
  return 0;
}

int wn_exit() {
  auto& kit = state();
  close_all();
  if (kit.recorded) {
    auto& screen = pc::video();
    // Only the cells and the cursor go back; other fields, such as the border, keep their present
    // values.
    screen.cells = kit.recorded->cells;
    screen.cursor_row = kit.recorded->cursor_row;
    screen.cursor_col = kit.recorded->cursor_col;
    screen.cursor_visible = kit.recorded->cursor_visible;
    screen.cursor_start = kit.recorded->cursor_start;
    screen.cursor_end = kit.recorded->cursor_end;
    kit.background = screen.cells;
    kit.recorded.reset();
    kit.unsettled = {};
  } else {
    compose();
  }
  return 0;
}

int wn_close(WINDOWPTR wn) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  // The area must be taken first, because close_window frees the window w points to.
  const Area uncovered = area_of(*w);
  close_window(w);
  compose(uncovered);
  return 0;
}

WINDOWPTR wn_move(WINDOWPTR wn, int row, int col) {
  WINDOW* w = find(wn);
  if (w == nullptr || !fits(row, col, outer_width(*w), outer_height(*w))) return nullptr;
  // The old area is taken before the position changes but composed after it, so the window is no
  // longer painted there except where both places overlap. Its place in the stack stays the same.
  const Area left = area_of(*w);
  w->row = row;
  w->col = col;
  compose(left);
  compose(area_of(*w));
  return wn;
}

int wn_activate(WINDOWPTR wn) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  raise(*w);
  return 0;
}
