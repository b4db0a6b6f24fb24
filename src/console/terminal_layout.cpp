#include "console/terminal_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace console {

namespace {

// About the most an 8K display shows with a 6 x 9 pixel font. curses keeps three copies of
// every cell of its screen (about 84 bytes a cell), so this bounds it near 55 MB; a larger report
// is taken as false and gets only what the PC screen needs, drawn from the top left.
constexpr int kMaxRows = 500;
constexpr int kMaxCols = 1280;

std::optional<int> positive_number(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  int value = 0;
  auto [ptr, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || ptr != end || ptr == text || value <= 0) return std::nullopt;
  return value;
}

std::string size_text(int cols, int rows) {
  return std::to_string(cols) + " x " + std::to_string(rows);
}

}  // namespace

TermSize decide_size(TermSize reported, const char* lines, const char* columns) {
  TermSize size = reported;
  if (size.rows <= 0) size.rows = positive_number(lines).value_or(kRows);
  if (size.cols <= 0) size.cols = positive_number(columns).value_or(kCols);
  return size;
}

TermSize curses_size(TermSize terminal) {
  return {terminal.rows > kMaxRows ? kRows : terminal.rows,
          terminal.cols > kMaxCols ? kCols : terminal.cols};
}

View view_for(TermSize size) {
  View view;
  view.fits = size.rows >= kMinimumSize.rows && size.cols >= kMinimumSize.cols;
  if (!view.fits) return view;
  view.rows = std::min(size.rows, kRows);
  view.top = (size.rows - view.rows) / 2;
  view.left = (size.cols - kCols) / 2;
  return view;
}

std::array<int, kRows> rows_shown(const ScreenMemory& screen, const View& view) {
  std::array<bool, kRows> left_out{};
  const int short_by = std::clamp(kRows - view.rows, 0, static_cast<int>(screen.spare_rows.size()));
  for (int i = 0; i < short_by; ++i) {
    const int row = screen.spare_rows[i];
    if (row >= 0 && row < kRows) left_out[row] = true;
  }
  std::array<int, kRows> rows{};
  int next = 0;
  for (int r = 0; r < kRows; ++r)
    if (!left_out[r]) rows[next++] = r;
  // Past the view: the rows left out.
  for (int r = 0; next < kRows; ++r)
    if (left_out[r]) rows[next++] = r;
  return rows;
}

std::optional<int> view_row_of(const std::array<int, kRows>& rows, const View& view, int row) {
  for (int r = 0; r < view.rows && r < kRows; ++r)
    if (rows[r] == row) return r;
  return std::nullopt;
}

std::vector<std::string> too_small_lines(TermSize terminal) {
  const std::string needed = size_text(kMinimumSize.cols, kMinimumSize.rows);
  struct Line {
    std::string full, brief;
  };
  // In the order they are given up when rows are short: the size needed and the way out first.
  const Line lines[] = {
      {"KORVANEX needs a terminal of at least " + needed + " characters.", "Needs " + needed},
      {"Esc ends the program.", "Esc ends"},
      {"This one has " + size_text(terminal.cols, terminal.rows) + ".",
       size_text(terminal.cols, terminal.rows)},
  };
  const std::size_t width = static_cast<std::size_t>(std::max(terminal.cols, 0));
  const std::size_t count = std::min<std::size_t>(std::size(lines), std::max(terminal.rows, 0));
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    const Line& line = lines[i];
    std::string text = line.full.size() <= width ? line.full : line.brief;
    if (text.size() > width) text.resize(width);
    out.push_back(text);
  }
  // Shown in reading order: what is needed, the size there is, the way out.
  if (out.size() == 3) std::swap(out[1], out[2]);
  return out;
}

}  // namespace console
