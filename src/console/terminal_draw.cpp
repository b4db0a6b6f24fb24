// Showing screen memory in the terminal.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cwchar>
#include <string_view>

#include "console/cp437.h"
#include "console/terminal_impl.h"

namespace console {

namespace {

constexpr std::string_view kTooSmall = "KORVANEX needs a terminal of at least 80 x 25 characters.";
constexpr std::string_view kTooSmallShort = "Needs 80 x 25.";
// Cursor shapes from scan line 5 down are the PC's underline cursor.
constexpr int kUnderlineFrom = 5;

bool input_waiting() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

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
  // Keys typed ahead or pasted come first: the screen is drawn once they are all handled.
  if (!even_while_typing && (!events.empty() || input_waiting())) {
    deferred = true;
    return;
  }
  draw();
}

void TerminalConsole::Impl::draw() {
  deferred = false;
  if (!have_wanted) return;
  if (LINES < kRows || COLS < kCols) {
    draw_too_small();
    return;
  }
  const int new_top = (LINES - kRows) / 2;
  const int new_left = (COLS - kCols) / 2;
  if (new_top != top || new_left != left) shown_valid = false;
  top = new_top;
  left = new_left;
  const ColourDepth screen_depth = wanted.mode == 7 ? ColourDepth::kMono : depth;

  if (!shown_valid || shown.mode != wanted.mode) {
    werase(stdscr);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) draw_cell(r, c, wanted.cells[r][c], screen_depth);
  } else {
    for (int r = 0; r < kRows; ++r) {
      if (wanted.cells[r] == shown.cells[r]) continue;
      for (int c = 0; c < kCols; ++c)
        if (wanted.cells[r][c] != shown.cells[r][c])
          draw_cell(r, c, wanted.cells[r][c], screen_depth);
    }
  }
  shown = wanted;
  shown_valid = true;

  const bool cursor_shown = wanted.cursor_visible && wanted.cursor_row >= 0 &&
                            wanted.cursor_row < kRows && wanted.cursor_col >= 0 &&
                            wanted.cursor_col < kCols;
  if (cursor_shown) wmove(stdscr, top + wanted.cursor_row, left + wanted.cursor_col);
  curs_set(cursor_shown ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursor_shown) set_cursor_shape(wanted.cursor_start >= kUnderlineFrom);
}

void TerminalConsole::Impl::draw_too_small() {
  shown_valid = false;
  werase(stdscr);
  std::string_view text = static_cast<int>(kTooSmall.size()) <= COLS ? kTooSmall : kTooSmallShort;
  const int width = std::min(static_cast<int>(text.size()), COLS);
  mvwaddnstr(stdscr, LINES / 2, (COLS - width) / 2, text.data(), width);
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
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
  mvwadd_wch(stdscr, top + row, left + col, &cc);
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
