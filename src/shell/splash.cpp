// Pop-up text boxes and the opening splash: two boxes that slide into place, with pauses.
#include "pc/pc.h"
#include "shell/shell.h"

namespace {

constexpr int kEndOfList = 99;

const pmenu m1 = {.wpsave = nullptr,
                  .winopn = 0,
                  .lndx = 0,
                  .fm = 0,
                  .lm = 0,
                  .scrn = {{1, 2, "Presenting", 0}, {99, 99, "", 99}}};

const pmenu m2 = {.wpsave = nullptr,
                  .winopn = 0,
                  .lndx = 0,
                  .fm = 0,
                  .lm = 0,
                  .scrn = {{1, 2, "The", 0},
                           {3, 2, "   GLYPHWRIGHT", 0},
                           {6, 2, "      by .. Dorvane", 0},
                           {99, 99, "", 99}}};

// Moves the box down one row and `col_step` columns right per step. Every position is shown as
// a frame of its own, the first one included, so the box is seen to move.
void slide(WINDOWPTR box, int steps, int col_step) {
  if (box == nullptr) return;
  pc::present_frame();
  for (int i = 1; i <= steps; ++i) {
    wn_move(box, i, col_step * i);  // a move that fails leaves the box where it was
    pc::present_frame();
  }
}

}  // namespace

WINDOWPTR qpopup(int page, int row, int col, int width, int height, int atrib, int batrib,
                 const pmenu* mx) {
  WINDOWPTR wn = wn_open(page, row, col, width, height, atrib, batrib);
  if (wn == nullptr) return nullptr;
  for (const mitem& item : mx->scrn) {
    if (item.r == kEndOfList) break;
    wn_puts(wn, item.r, item.c, item.t);
  }
  return wn;
}

void opening_splash() {
  WINDOWPTR first = qpopup(0, 0, 0, 16, 3, 0x74, 0x78, &m1);
  slide(first, 10, 2);
  hiber(1);
  WINDOWPTR second = qpopup(0, 0, 0, 30, 9, 0x4F, 0x47, &m2);
  slide(second, 7, 6);
  hiber(5);
  wn_close(first);
  wn_close(second);
}
