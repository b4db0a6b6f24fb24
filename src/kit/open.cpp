// Opening a window: framed or frameless, at once or growing from its centre.
#include "kit/state.h"

namespace kit::detail {

namespace {
constexpr int kExplodeFrames = 5;  // frames shown before the window stands at full size

constexpr std::uint8_t kTopLeft = 0xC9;     /* ╔ */
constexpr std::uint8_t kTopRight = 0xBB;    /* ╗ */
constexpr std::uint8_t kBottomLeft = 0xC8;  /* ╚ */
constexpr std::uint8_t kBottomRight = 0xBC; /* ╝ */
constexpr std::uint8_t kHorizontal = 0xCD;  /* ═ */
constexpr std::uint8_t kVertical = 0xBA;    /* ║ */

// The window grows from its centre: each frame a framed box of a fraction of the final size.
void explode(const WINDOW& final) {
  auto& stack = state().stack;
  for (int step = 1; step <= kExplodeFrames; ++step) {
    auto box = std::make_unique<WINDOW>(final);
    box->width = final.width * step / (kExplodeFrames + 1);
    box->height = final.height * step / (kExplodeFrames + 1);
    box->row = final.row + (final.height - box->height) / 2;
    box->col = final.col + (final.width - box->width) / 2;
    draw_blank_window(*box);
    stack.push_back(std::move(box));
    compose(area_of(final));
    pc::present_frame();
    stack.pop_back();
  }
}
}  // namespace

void draw_blank_window(WINDOW& wn) {
  int w = outer_width(wn), h = outer_height(wn);
  auto interior = static_cast<std::uint8_t>(wn.atrib);
  auto border = static_cast<std::uint8_t>(wn.batrib);
  wn.cells.assign(static_cast<std::size_t>(w * h), pc::Cell{' ', interior});
  if (!wn.framed) return;
  auto at = [&](int r, int c) -> pc::Cell& {
    return wn.cells[static_cast<std::size_t>(r * w + c)];
  };
  for (int c = 1; c < w - 1; ++c) {
    at(0, c) = {kHorizontal, border};
    at(h - 1, c) = {kHorizontal, border};
  }
  for (int r = 1; r < h - 1; ++r) {
    at(r, 0) = {kVertical, border};
    at(r, w - 1) = {kVertical, border};
  }
  at(0, 0) = {kTopLeft, border};
  at(0, w - 1) = {kTopRight, border};
  at(h - 1, 0) = {kBottomLeft, border};
  at(h - 1, w - 1) = {kBottomRight, border};
}

}  // namespace kit::detail

using namespace kit::detail;

WINDOWPTR wn_open(int page, int row, int col, int width, int height, int atrib, int batrib) {
  auto wn = std::make_unique<WINDOW>();
  wn->framed = page < kNoFramePage;
  wn->row = row;
  wn->col = col;
  wn->width = width;
  wn->height = height;
  wn->atrib = shown_attribute(atrib);
  wn->batrib = shown_attribute(batrib);
  if (width < 1 || height < 1 || width > pc::kCols || height > pc::kRows ||
      !fits(row, col, outer_width(*wn), outer_height(*wn)))
    return nullptr;
  if (wn->framed && page >= kExplodePage) explode(*wn);
  draw_blank_window(*wn);
  const WINDOW& shown = *wn;
  WINDOWPTR handle = add_window(std::move(wn));
  compose(area_of(shown));  // in front of every other, over what the animation left
  return handle;
}
