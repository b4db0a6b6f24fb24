// The highlight of the current cipher letter in the quote, in runs of cells of one attribute.
#include <cstring>

#include "puzzle/assist.h"

// Redraws the quote rows into the quote window, one write per run of equally marked cells, so each
// row is covered once without gaps. Row r goes to window row r + 1.
void draw_highlighted_quote(int letter) {
  const char cipher = static_cast<char>('a' + letter);
  // With letter 3 and abc[3] 'E', both 'd' and 'E' are marked; unassigned, both names hold 'd'.
  const char capital = abc[letter] == ' ' ? cipher : abc[letter];
  const int highlight = wns_mtflg == 7 ? kHighlightMono : kHighlightColour;
  auto marked = [&](char c) { return c == cipher || c == capital; };
  wn_sync(quote_wn, 0);
  for (int r = 0; r < kQuoteLines; ++r) {
    char* row = quote[r];
    row[kRowTerminator] = '\0';
    const int length = static_cast<int>(std::strlen(row));
    wn_locate(quote_wn, r + 1, 0);
    for (int start = 0; start < length;) {
      const bool mark = marked(row[start]);
      int end = start + 1;
      while (end < length && marked(row[end]) == mark) ++end;
      if (mark)
        wn_glyphsa(quote_wn, row + start, end - start, highlight);
      else
        wn_glyphs(quote_wn, row + start, end - start);
      start = end;
    }
  }
}
