// Showing screen memory in the terminal.
#include <curses.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <type_traits>

#include "console/terminal_impl.h"
#include "translation/cp437.h"

namespace console {

namespace {

static_assert(sizeof(pc::Cell) == 2 && std::has_unique_object_representations_v<pc::Cell>,
              "rows of cells are compared as bytes");

// Cursor shapes from scan line 5 down are the PC's underline cursor.
constexpr int kUnderlineFrom = 5;

// Where the locale cannot show a glyph: a look-alike in plain ASCII.
wchar_t fallback_glyph(char32_t ch) {
  if (ch < 0x80) return static_cast<wchar_t>(ch);
  if (ch == U'\u2500') return L'-';
  if (ch == U'\u2550') return L'=';
  if (ch == U'\u2502' || ch == U'\u2551') return L'|';
  if (ch >= U'\u2500' && ch < U'\u2580') return L'+';
  if ((ch >= U'\u2580' && ch <= U'\u2593') || ch == U'\u25A0') return L'#';
  if (std::wctob(static_cast<wint_t>(ch)) != EOF) return static_cast<wchar_t>(ch);
  return L'?';
}

}  // namespace

void TerminalConsole::Impl::show(const ScreenMemory& screen, bool even_while_typing) {
  if (!started || restored) return;
  wanted = screen;
  have_wanted = true;
  // Keys typed ahead or pasted come first: the screen is drawn once they are all handled. Only
  // keys already read count: asking the terminal here would cost a call per key that mostly
  // finds nothing, and bytes still unread are read with the next wait.
  if (!even_while_typing && !events.empty()) {
    deferred = true;
    return;
  }
  draw();
}

void TerminalConsole::Impl::draw() {
  deferred = false;
  if (!have_wanted) return;
  if (!view.fits) {
    draw_too_small();
    return;
  }
  const ColourDepth screen_depth = wanted.mode == 7 ? ColourDepth::kMono : depth;
  const std::array<int, kRows> rows = rows_shown(wanted, view);

  const bool all = !shown_valid || shown.mode != wanted.mode;
  if (all) werase(stdscr);
  for (int r = 0; r < view.rows; ++r) {
    const auto& row = wanted.cells[rows[r]];
    const auto& was = shown.cells[shown_rows[r]];
    // Cells are plain bytes: one memcmp, not a compare per cell.
    if (!all && std::memcmp(row.data(), was.data(), sizeof row) == 0) continue;
    for (int c = 0; c < kCols; ++c)
      if (all || row[c] != was[c]) draw_cell(r, c, row[c], screen_depth);
  }
  shown = wanted;
  shown_rows = rows;
  shown_valid = true;

  const std::optional<int> cursor_row = view_row_of(rows, view, wanted.cursor_row);
  const bool cursor_shown =
      wanted.cursor_visible && cursor_row && wanted.cursor_col >= 0 && wanted.cursor_col < kCols;
  if (cursor_shown) wmove(stdscr, view.top + *cursor_row, view.left + wanted.cursor_col);
  curs_set(cursor_shown ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursor_shown) set_cursor_shape(wanted.cursor_start >= kUnderlineFrom);
}

void TerminalConsole::Impl::draw_cell(int row, int col, Cell cell, ColourDepth screen_depth) {
  const CellLook look = look_for(cell.attr, screen_depth);
  const char32_t glyph = look.invisible ? U' ' : cp437_to_unicode(cell.ch);
  wchar_t text[2] = {utf8 ? static_cast<wchar_t>(glyph) : fallback_glyph(glyph), L'\0'};
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  if (look.underline) attrs |= A_UNDERLINE;
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(look.pair), nullptr);
  mvwadd_wch(stdscr, view.top + row, view.left + col, &cc);
}

void TerminalConsole::Impl::repaint_all() {
  shown_valid = false;
  clearok(curscr, TRUE);
  draw();
}

void TerminalConsole::Impl::set_cursor_shape(bool underline) {
  if (underline == underline_cursor || info.shape_underline.empty()) return;
  write_all(STDOUT_FILENO, underline ? info.shape_underline : info.shape_reset);
  underline_cursor = underline;
}

}  // namespace console
