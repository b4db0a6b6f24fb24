#include "puzzle/quote_view.h"

#include <cstring>

#include "puzzle/puzzle.h"

void draw_quote_row(int row) {
  quote[row][kRowTerminator] = '\0';
  wn_locate(quote_wn, row + 1, 0);
  // A row reads as a string: it ends at its first terminator.
  wn_glyphs(quote_wn, quote[row], static_cast<int>(std::strlen(quote[row])));
}

void draw_quote_cell(int row, int col) {
  wn_locate(quote_wn, row + 1, col);
  wn_glyphs(quote_wn, &quote[row][col], 1);
}
