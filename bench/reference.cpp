// The near-limit reference for the benchmark: the least a curses program can do for a screen like
// the real one. It draws a full 80 x 25 screen of text in a few colours once, then for each key
// echoes it (printable keys) and changes one counter cell. Esc ends it with status 0.
#include <curses.h>

#include <clocale>
#include <cwchar>

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kEscDelayMs = 25;  // as the real program
constexpr wint_t kEsc = 0x1B;

// Colour pairs in the spirit of the real screen.
enum Pair : short { kBackground = 1, kTitle, kQuote, kFrame, kStrip };

// Where typed keys are echoed and where the counter cell stands.
constexpr int kEchoTop = 6, kEchoLeft = 8, kEchoWidth = 64, kEchoLines = 7;
constexpr int kCounterRow = 20, kCounterCol = 70;

void put(int row, int col, wchar_t ch, short pair) {
  wchar_t text[2] = {ch, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, A_NORMAL, pair, nullptr);
  mvadd_wch(row, col, &cell);
}

void put_text(int row, int col, const wchar_t* text, short pair) {
  for (int i = 0; text[i] != L'\0' && col + i < kCols; ++i) put(row, col + i, text[i], pair);
}

void frame(int top, int left, int height, int width, short pair) {
  const int bottom = top + height - 1, right = left + width - 1;
  for (int c = left + 1; c < right; ++c) {
    put(top, c, L'═', pair);
    put(bottom, c, L'═', pair);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, L'║', pair);
    put(r, right, L'║', pair);
    for (int c = left + 1; c < right; ++c) put(r, c, L' ', pair);
  }
  put(top, left, L'╔', pair);
  put(top, right, L'╗', pair);
  put(bottom, left, L'╚', pair);
  put(bottom, right, L'╝', pair);
}

void draw_screen() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) put(r, c, L'▓', kBackground);
  frame(0, 0, 3, kCols, kTitle);
  put_text(1, 30, L"NEAR-LIMIT REFERENCE", kTitle);
  frame(4, 6, 11, 68, kFrame);
  put_text(4, 28, L"< Reference Screen >", kFrame);
  const wchar_t* lines[kEchoLines] = {
      L"every key is echoed here and one counter cell changes elsewhere",
      L"the rest of the screen is drawn once at start and never again",
      L"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
      L"the quick brown fox jumps over the lazy dog near the river bank",
      L"pack my box with five dozen liquor jugs and then take it home..",
      L"sphinx of black quartz judge my vow; how vexingly quick daft zeb",
      L"the five boxing wizards jump quickly while the jay waits nearby"};
  for (int i = 0; i < kEchoLines; ++i) put_text(kEchoTop + i, kEchoLeft, lines[i], kQuote);
  put_text(13, 26, L"Press ESC to end the reference.", kQuote);
  frame(16, 8, 6, 64, kFrame);
  for (int r = 17; r <= 20; ++r)
    for (int c = 9; c < 71; ++c) put(r, c, static_cast<wchar_t>(L'a' + (r * 7 + c) % 26), kQuote);
  put(kCounterRow, kCounterCol, L'0', kQuote);
  put_text(23, 25, L"  ABCDEFGHIJKLMNOPQRSTUVWXYZ  ", kStrip);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  start_color();
  const bool bright = COLORS >= 16;
  init_pair(kBackground, bright ? 12 : COLOR_BLUE, COLOR_CYAN);
  init_pair(kTitle, COLOR_WHITE, COLOR_BLUE);
  init_pair(kQuote, COLOR_WHITE, COLOR_BLUE);
  init_pair(kFrame, bright ? 11 : COLOR_YELLOW, COLOR_BLUE);
  init_pair(kStrip, COLOR_BLUE, COLOR_CYAN);
  draw_screen();

  int line = 0, col = 0, counter = 0;
  for (;;) {
    move(kEchoTop + line, kEchoLeft + col);
    refresh();
    wint_t key = 0;
    const int kind = get_wch(&key);
    if (kind == ERR) break;  // the terminal has gone
    if (kind == OK && key == kEsc) break;
    counter = (counter + 1) % 10;
    put(kCounterRow, kCounterCol, static_cast<wchar_t>(L'0' + counter), kQuote);
    if (kind == OK && key >= 0x20 && key != 0x7F) {
      put(kEchoTop + line, kEchoLeft + col, static_cast<wchar_t>(key), kQuote);
      if (++col == kEchoWidth) {
        col = 0;
        line = (line + 1) % kEchoLines;
      }
    }
  }
  endwin();
  return 0;
}
