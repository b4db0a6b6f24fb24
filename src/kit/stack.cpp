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
  for (auto& wn : kit.stack) kit.view.push_back(wn.get());
}

namespace {
auto position_of(WINDOWPTR wn) {
  auto& stack = state().stack;
  return std::find_if(stack.begin(), stack.end(), [wn](const auto& p) { return p.get() == wn; });
}
}  // namespace

WINDOW* find(WINDOWPTR wn) {
  if (wn == nullptr) return nullptr;
  auto it = position_of(wn);
  return it == state().stack.end() ? nullptr : it->get();
}

namespace {
// The window's cells onto screen memory, cut at the screen's edges.
void paint(const WINDOW& wn) {
  auto& screen = pc::video();
  int w = outer_width(wn), h = outer_height(wn);
  for (int r = 0; r < h; ++r) {
    int sr = wn.row + r;
    if (sr < 0 || sr >= pc::kRows) continue;
    for (int c = 0; c < w; ++c) {
      int sc = wn.col + c;
      if (sc < 0 || sc >= pc::kCols) continue;
      screen.cells[sr][sc] = wn.cells[static_cast<std::size_t>(r * w + c)];
    }
  }
}
}  // namespace

void compose() {
  auto& screen = pc::video();
  const auto& kit = state();
  for (int r = 0; r < pc::kRows; ++r) screen.cells[r] = kit.background[r];
  for (const auto& wn : kit.stack) paint(*wn);
}

void show(const WINDOW& wn) {
  const auto& stack = state().stack;
  if (stack.empty() || stack.back().get() != &wn) {
    compose();
    return;
  }
  // Nothing lies above it, so the rest of the screen is as it was.
  paint(wn);
}

void show_row(const WINDOW& wn, int row) {
  const auto& stack = state().stack;
  if (stack.empty() || stack.back().get() != &wn) {
    compose();
    return;
  }
  // Positions may lie anywhere an int reaches: the sums are taken wider.
  const long long r = static_cast<long long>(row) + frame(wn);
  const long long sr = static_cast<long long>(wn.row) + r;
  if (r < 0 || r >= outer_height(wn) || sr < 0 || sr >= pc::kRows) return;
  const int w = outer_width(wn);
  auto& screen = pc::video();
  for (int c = 0; c < w; ++c) {
    long long sc = static_cast<long long>(wn.col) + c;
    if (sc >= 0 && sc < pc::kCols)
      screen.cells[sr][sc] = wn.cells[static_cast<std::size_t>(r * w + c)];
  }
}

bool raise(WINDOW& wn) {
  auto& stack = state().stack;
  auto it = position_of(&wn);
  if (it == stack.end() || it + 1 == stack.end()) return false;
  std::rotate(it, it + 1, stack.end());
  refresh_view();
  return true;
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
  if (row < 0 || row >= pc::kRows || col < 0 || col >= pc::kCols) return;
  pc::video().cursor_row = static_cast<int>(row);
  pc::video().cursor_col = static_cast<int>(col);
}

void add_window(std::unique_ptr<WINDOW> wn) {
  state().stack.push_back(std::move(wn));
  refresh_view();
}

namespace {
void retire(std::unique_ptr<WINDOW> wn) {
  wn->cells = {};
  state().closed.push_back(std::move(wn));
}
}  // namespace

void close_all() {
  auto& kit = state();
  for (auto& wn : kit.stack) retire(std::move(wn));
  kit.stack.clear();
  refresh_view();
}

void close_window(WINDOW* wn) {
  auto& stack = state().stack;
  auto it = position_of(wn);
  if (it == stack.end()) return;
  retire(std::move(*it));
  stack.erase(it);
  refresh_view();
}

}  // namespace kit::detail

namespace kit {

const std::vector<WINDOWPTR>& windows() { return detail::state().view; }

// Handles from before are forgotten too: a reset stands for a new process.
void reset() {
  auto& kit = detail::state();
  kit.stack.clear();
  kit.closed.clear();
  kit.view.clear();
  kit.recorded.reset();
  for (auto& row : kit.background) row.fill(detail::kBlank);
  detail::reset_settings();
}

}  // namespace kit

using namespace kit::detail;

int wn_init() {
  auto& kit = state();
  close_all();
  kit.recorded = pc::video();
  kit.background = pc::video().cells;
  wns_mtflg = pc::video_mode() == 7 ? 7 : 0;
  return 0;
}

int wn_exit() {
  auto& kit = state();
  close_all();
  if (kit.recorded) {
    auto& screen = pc::video();
    screen.cells = kit.recorded->cells;
    screen.cursor_row = kit.recorded->cursor_row;
    screen.cursor_col = kit.recorded->cursor_col;
    screen.cursor_visible = kit.recorded->cursor_visible;
    screen.cursor_start = kit.recorded->cursor_start;
    screen.cursor_end = kit.recorded->cursor_end;
    kit.background = screen.cells;
    kit.recorded.reset();
  } else {
    compose();
  }
  return 0;
}

int wn_close(WINDOWPTR wn) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  close_window(w);
  compose();
  return 0;
}

WINDOWPTR wn_move(WINDOWPTR wn, int row, int col) {
  WINDOW* w = find(wn);
  if (w == nullptr || !fits(row, col, outer_width(*w), outer_height(*w))) return nullptr;
  w->row = row;
  w->col = col;
  compose();
  return w;
}

int wn_activate(WINDOWPTR wn) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  if (raise(*w)) compose();
  return 0;
}
