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

// Frame glyphs of code page 437.
bool is_side(std::uint8_t ch) { return ch == 0xB3 /* │ */ || ch == 0xBA /* ║ */; }
bool is_bottom_left(std::uint8_t ch) {
  return ch == 0xC0 /* └ */ || ch == 0xC8 /* ╚ */ || ch == 0xD3 /* ╙ */ || ch == 0xD4 /* ╘ */;
}
bool is_bottom_right(std::uint8_t ch) {
  return ch == 0xD9 /* ┘ */ || ch == 0xBC /* ╝ */ || ch == 0xBD /* ╜ */ || ch == 0xBE /* ╛ */;
}
bool is_blank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// Row 23 is the empty last interior row of a window as wide as the screen, and row 24 its
// bottom border: the help window.
bool full_width_frame_ends_below_empty_row(const ScreenMemory& screen) {
  const auto& last = screen.cells[kRows - 1];
  const auto& above = screen.cells[kRows - 2];
  if (!is_bottom_left(last[0].ch) || !is_bottom_right(last[kCols - 1].ch)) return false;
  if (!is_side(above[0].ch) || !is_side(above[kCols - 1].ch)) return false;
  return std::all_of(above.begin() + 1, above.end() - 1, [](Cell c) { return is_blank(c.ch); });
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
  std::array<int, kRows> rows{};
  for (int r = 0; r < kRows; ++r) rows[r] = r;
  if (view.rows < kRows && full_width_frame_ends_below_empty_row(screen))
    rows[view.rows - 1] = kRows - 1;
  return rows;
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
