// F5's pencil view: the plaintext letters found so far over the cipher text as typed.
#include "puzzle/assist_pencil.h"

#include "puzzle/puzzle.h"
#include "puzzle/quote_layout.h"
#include "puzzle/quote_view.h"

namespace {

// The quote window's columns, so that each letter stands where it stands in the quote; the
// bottom frame stays above the tally box's.
constexpr int kCol = quote_layout::kCol, kWidth = quote_layout::kWidth;
constexpr int kLowestFrame = 15;
constexpr int kAttr = quote_layout::kAttr, kFrameAttr = quote_layout::kFrameAttr;
constexpr const char* kTitle = "< Pencil: each cipher letter under its letter >";
constexpr const char* kFooter = " F5 or Esc: the quote again ";

using Rows = char[kQuoteRows][kRowSize];

// The rows that hold text, at least one.
int rows_in_use(const Rows& typed) {
  // Starts at 1 so that an empty quote still gives a window one pair of lines high. Blank rows
  // between text count too: text in rows 0 and 2 alone gives 3.
  int used = 1;
  for (int r = 0; r < kQuoteLines; ++r)
    for (int k = kFirstCell; k <= kLastCell; ++k)
      if (typed[r][k] != ' ' && typed[r][k] != '\0') used = r + 1;
  return used;
}

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

void PencilView::open() {
  if (is_open()) return;
  Rows typed;
  the_puzzle.typed_quote(typed);
  rows_ = rows_in_use(typed);
  const int height = 2 * rows_;
  // Text starts one row below the frame's top, so the bottom frame falls on top_ + height + 1.
  // With five rows in use, height is 10 and top_ at most 4, which puts that frame on row 15.
  top_ = std::min(quote_layout::kRow, kLowestFrame - height - 1);
  wn_ = wn_open(0, top_, kCol, kWidth, height, kAttr, kFrameAttr);
  wn_sync(wn_, 0);  // the cursor stays with the tally box
  wn_title(wn_, kTitle);
  // Content rows run from 0 to height - 1, so row height is the bottom frame.
  wn_locate(wn_, height, (kWidth - static_cast<int>(std::string_view(kFooter).size())) / 2);
  wn_printf(wn_, "%s", kFooter);
  // Empty lines equal no line of kWidth cells, so the first show() draws them all.
  shown_.assign(static_cast<std::size_t>(height), Line{});
}

void PencilView::close() {
  if (!is_open()) return;
  wn_close(wn_);
  wn_ = nullptr;
  shown_.clear();
}

void PencilView::show(int highlight, std::uint32_t tentative) {
  if (!is_open()) return;
  wn_activate(wn_);
  Rows typed;
  the_puzzle.typed_quote(typed);
  for (int r = 0; r < rows_; ++r) {
    Line plain{std::string(kWidth, ' '), std::string(kWidth, 0)};
    Line cipher = plain;
    for (int k = 0; k < kWidth && k < kRowTerminator; ++k) {
      const char c = typed[r][k] == '\0' ? ' ' : typed[r][k];
      cipher.text[k] = c;
      if (!is_letter(c)) {
        plain.text[k] = c;
        continue;
      }
      const int letter = c - 'a';
      const char capital = abc[letter];
      // An unassigned letter leaves its upper cell blank, yet that cell still takes the highlight;
      // the tentative mark needs a capital to colour.
      if (capital != ' ') plain.text[k] = capital;
      const char mark = letter == highlight ? kMarkHighlight : 0;
      cipher.marks[k] = mark;
      plain.marks[k] = static_cast<char>(
          mark | (capital != ' ' && ((tentative >> letter) & 1U) != 0 ? kMarkTentative : 0));
    }
    for (int half = 0; half < 2; ++half) {
      const Line& line = half == 0 ? plain : cipher;
      Line& was = shown_[static_cast<std::size_t>(2 * r + half)];
      if (line == was) continue;
      wn_locate(wn_, 2 * r + half, 0);
      // Each pass writes one run of equally marked cells: marks 0 0 1 1 0 make three writes, of 2,
      // 2 and 1 cells.
      for (int k = 0; k < kWidth;) {
        int end = k + 1;
        while (end < kWidth && line.marks[end] == line.marks[k]) ++end;
        if (line.marks[k] == 0)
          wn_glyphs(wn_, line.text.data() + k, end - k);
        else
          wn_glyphsa(wn_, line.text.data() + k, end - k, mark_attribute(line.marks[k]));
        k = end;
      }
      was = line;
    }
  }
}

int PencilView::letter_at(int row, int col) const {
  if (!is_open()) return -1;
  const int line = row - top_ - 1, k = col - kCol - 1;
  if (line < 0 || line >= 2 * rows_ || k < kFirstCell || k > kLastCell) return -1;
  Rows typed;
  the_puzzle.typed_quote(typed);
  const char c = typed[line / 2][k];
  return is_letter(c) ? c - 'a' : -1;
}
