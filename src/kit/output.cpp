// Output into a window: positioned text, formatted text, titles on the frame, clearing.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/state.h"

namespace kit::detail {

// Only a framed window lets rows -1 and height through, and then everything is shifted by one
// cell. In a framed window 10 wide a row takes 12 cells, so row 0, col 0 is index 1 * 12 + 0 + 1 =
// 13, and row -1, col 0 is index 1. The column check keeps out the side columns, so neither text
// nor titles overwrite the corners.
void put(WINDOW& wn, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  int f = frame(wn);
  if (col < 0 || col >= wn.width || row < -f || row >= wn.height + f) return;
  int index = (row + f) * outer_width(wn) + col + f;
  wn.cells[static_cast<std::size_t>(index)] = pc::Cell{ch, attr};
}

namespace {
constexpr char kLineFeed = '\n';
constexpr char kBell = 7;

// The window an operation draws in: open, and in front of the others.
WINDOW* drawing_window(WINDOWPTR wn) {
  WINDOW* w = find(wn);
  // Raising only reorders the owning pointers, so w stays valid. Callers come here before checking
  // their other arguments: a call refused for a null text has still brought the window to the
  // front.
  if (w != nullptr) raise(*w);
  return w;
}

// Bytes at the output position; with `controls`, line feed and bell act instead of showing.
void write(WINDOW& wn, const char* bytes, std::size_t count, bool controls, int atrib) {
  auto attr = static_cast<std::uint8_t>(atrib);
  // Only a line feed moves the output row here, so comparing with the starting row tells whether
  // one row or the whole window must be shown.
  const int first_row = wn.out_row;
  for (std::size_t i = 0; i < count; ++i) {
    char ch = bytes[i];
    if (controls && ch == kLineFeed) {
      wn.out_row = add_clamped(wn.out_row, 1);
      wn.out_col = 0;
    } else if (controls && ch == kBell) {
      pc::sound_bell();
    } else {
      put(wn, wn.out_row, wn.out_col, static_cast<std::uint8_t>(ch), attr);
      // The position moves on even where put drops the cell, and nothing wraps: five characters
      // from column 8 of a window 10 wide show two and leave out_col at 13.
      wn.out_col = add_clamped(wn.out_col, 1);
    }
  }
  // Text within one row shows only that row.
  if (wn.out_row == first_row)
    show_row(wn, first_row);
  else
    show(wn);
  track_cursor(wn);
}

int title_in(WINDOWPTR wn, const char* title, int attr) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr || title == nullptr || !w->framed) return -1;
  int length = static_cast<int>(std::strlen(title));
  // A title of 4 in a width of 10 starts at column (10 - 4) / 2 = 3. One at least as wide as the
  // interior starts at 0, and the loop cuts it at the right.
  int start = length < w->width ? (w->width - length) / 2 : 0;
  for (int i = 0; i < length && start + i < w->width; ++i)
    put(*w, -1, start + i, static_cast<std::uint8_t>(title[i]), static_cast<std::uint8_t>(attr));
  show(*w);
  return 0;
}
}  // namespace

}  // namespace kit::detail

using namespace kit::detail;

int wn_locate(WINDOWPTR wn, int row, int col) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  // Nothing is drawn: the window is shown again only when it has just come to the front.
  raise(*w);
  w->out_row = row;
  w->out_col = col;
  track_cursor(*w);
  return 0;
}

int wn_sync(WINDOWPTR wn, int flag) {
  WINDOW* w = find(wn);
  if (w == nullptr) return -1;
  w->sync = flag != 0;
  track_cursor(*w);
  return 0;
}

int wn_puts(WINDOWPTR wn, int row, int col, const char* text) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr || text == nullptr) return -1;
  std::size_t length = std::strlen(text);
  // The frame rows, which put would accept, are kept out here. Line feed and bell are drawn as
  // glyphs, unlike in wn_printf.
  if (row >= 0 && row < w->height) {
    for (std::size_t i = 0; i < length; ++i)
      put(*w, row, add_clamped(col, static_cast<long long>(i)), static_cast<std::uint8_t>(text[i]),
          static_cast<std::uint8_t>(w->atrib));
  }
  w->out_row = row;
  w->out_col = add_clamped(col, static_cast<long long>(length));
  show(*w);
  track_cursor(*w);
  return 0;
}

int wn_printf(WINDOWPTR wn, const char* format, ...) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr || format == nullptr) return -1;
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs a copy made beforehand.
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string large;
  const char* text = small;
  // The returned length leaves out the terminator: 255 still fits, while 256 needs the string,
  // sized to 257.
  if (length >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.data();
  }
  va_end(again);
  if (length < 0) return -1;
  // The length, not the terminator, ends the text: %c of a zero byte is a glyph too.
  write(*w, text, static_cast<std::size_t>(length), true, w->atrib);
  return length;
}

int wn_glyphs(WINDOWPTR wn, const char* bytes, int count) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr || bytes == nullptr || count < 0) return -1;
  write(*w, bytes, static_cast<std::size_t>(count), false, w->atrib);
  return count;
}

int wn_glyphsa(WINDOWPTR wn, const char* bytes, int count, int atrib) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr || bytes == nullptr || count < 0) return -1;
  write(*w, bytes, static_cast<std::size_t>(count), false, shown_attribute(atrib));
  return count;
}

int wn_title(WINDOWPTR wn, const char* title) {
  WINDOW* w = find(wn);
  return w == nullptr ? -1 : title_in(wn, title, w->batrib);
}

int wn_titla(WINDOWPTR wn, const char* title, int atrib) {
  return title_in(wn, title, shown_attribute(atrib));
}

int wn_clr(WINDOWPTR wn) {
  WINDOW* w = drawing_window(wn);
  if (w == nullptr) return -1;
  for (int r = 0; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c) put(*w, r, c, ' ', static_cast<std::uint8_t>(w->atrib));
  w->out_row = 0;
  w->out_col = 0;
  show(*w);
  return 0;
}
