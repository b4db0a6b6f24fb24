// Screen memory as text, for failures that show where two screens differ: the glyphs of the
// cells (UTF-8), one line per row, then their attributes in hex, one line per row.
#pragma once

#include <cstdio>
#include <string>

#include "pc/screen.h"
#include "translation/cp437.h"

namespace screen_dump_detail {

inline void append_utf8(std::string& out, char32_t ch) {
  auto u = static_cast<std::uint32_t>(ch);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

inline std::string row_label(int row) {
  char label[8];
  std::snprintf(label, sizeof label, "%2d|", row);
  return label;
}

}  // namespace screen_dump_detail

// Glyph lines of screen rows row..row+rows-1, columns col..col+cols-1, each ended by '\n'.
inline std::string text_region(const pc::ScreenMemory& screen, int row, int col, int rows,
                               int cols) {
  std::string out;
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c)
      screen_dump_detail::append_utf8(out, console::cp437_to_unicode(screen.cells[r][c].ch));
    out += '\n';
  }
  return out;
}

// The region's glyph lines, then its attribute lines, each row labelled with its screen row.
inline std::string dump_region(const pc::ScreenMemory& screen, int row, int col, int rows,
                               int cols) {
  std::string text, attrs;
  for (int r = row; r < row + rows; ++r) {
    text += screen_dump_detail::row_label(r);
    attrs += screen_dump_detail::row_label(r);
    for (int c = col; c < col + cols; ++c) {
      screen_dump_detail::append_utf8(text, console::cp437_to_unicode(screen.cells[r][c].ch));
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen.cells[r][c].attr);
      attrs += hex;
    }
    text += '\n';
    attrs += '\n';
  }
  return text + attrs;
}

inline std::string dump_screen(const pc::ScreenMemory& screen) {
  return dump_region(screen, 0, 0, pc::kRows, pc::kCols);
}
