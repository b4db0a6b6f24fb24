#include "puzzle/quote_view.h"

#include <array>
#include <cstring>

#include "puzzle/puzzle.h"

namespace {

// Per cell of a row: its marks, 0 for none.
using Marks = std::array<char, kRowSize>;

// What a row shows: its bytes up to its end, and which of them are highlighted.
struct ShownRow {
  bool known = false;
  char text[kRowSize] = {};
  Marks marked{};
  bool mono = false;  // the display the marked cells were drawn for
};
ShownRow g_shown[kQuoteLines];

int terminate_and_measure(int row) {
  the_puzzle.terminate_row(row);
  // A row reads as a string: it ends at its first terminator.
  return static_cast<int>(std::strlen(quote[row]));
}

bool mono() { return wns_mtflg == 7; }

void remember(int row, int length, const Marks& marked) {
  ShownRow& s = g_shown[row];
  s.known = true;
  std::memcpy(s.text, quote[row], kRowSize);
  std::memset(s.text + length, 0, static_cast<std::size_t>(kRowSize - length));
  s.marked = marked;
  s.mono = mono();
}

Marks marks_of(int row, int length, int letter, std::uint32_t tentative) {
  Marks marked{};
  const char* text = quote[row];
  if (letter != kNoHighlight) {
    const char cipher = static_cast<char>('a' + letter);
    const char capital = abc[letter] == ' ' ? cipher : abc[letter];
    for (int k = 0; k < length; ++k)
      if (text[k] == cipher || text[k] == capital) marked[k] = kMarkHighlight;
  }
  for (int l = 0; tentative != 0 && l < kLetterCount; ++l) {
    if (((tentative >> l) & 1U) == 0 || abc[l] == ' ') continue;
    for (int k = 0; k < length; ++k)
      if (text[k] == abc[l]) marked[k] = static_cast<char>(marked[k] | kMarkTentative);
  }
  return marked;
}

// The cells of a row with `todo` set drawn in runs of one attribute; the cells between runs are
// left as they are.
void draw_marked(int row, int length, const Marks& marked, const Marks& todo) {
  const char* text = quote[row];
  int at = -1;  // where the output position stands after the last run
  for (int start = 0; start < length;) {
    if (!todo[start]) {
      ++start;
      continue;
    }
    const char mark = marked[start];
    int end = start + 1;
    while (end < length && todo[end] && marked[end] == mark) ++end;
    if (at != start) wn_locate(quote_wn, row + 1, start);
    if (mark)
      wn_glyphsa(quote_wn, text + start, end - start, mark_attribute(mark));
    else
      wn_glyphs(quote_wn, text + start, end - start);
    start = at = end;
  }
}

// The cells of a row that look different from what the row shows: all of them when that is not
// known.
Marks changed_cells(int row, int length, const Marks& marked) {
  const ShownRow& s = g_shown[row];
  Marks todo{};
  const bool all = !s.known || s.mono != mono();
  const char* text = quote[row];
  for (int k = 0; k < length; ++k)
    todo[k] = all || s.text[k] != text[k] || s.marked[k] != marked[k];
  return todo;
}

}  // namespace

int mark_attribute(int marks) {
  const bool highlighted = (marks & kMarkHighlight) != 0;
  if (mono()) return highlighted ? kHighlightMono : kTentativeColour;  // the kit makes it bright
  if (highlighted) return (marks & kMarkTentative) != 0 ? kTentativeHighlight : kHighlightColour;
  return kTentativeColour;
}

void draw_quote_row(int row) {
  const int length = terminate_and_measure(row);
  wn_locate(quote_wn, row + 1, 0);
  wn_glyphs(quote_wn, quote[row], length);
  remember(row, length, {});
}

void draw_quote_cell(int row, int col) {
  wn_locate(quote_wn, row + 1, col);
  wn_glyphs(quote_wn, &quote[row][col], 1);
  ShownRow& s = g_shown[row];
  // A cell at or past the row's end, or one that ends it, is more than the row shows: the row is
  // drawn whole next time.
  if (s.known && std::strlen(s.text) > static_cast<std::size_t>(col) && quote[row][col] != '\0')
    s.text[col] = quote[row][col];
  else
    s.known = false;
  s.marked[col] = 0;
}

void show_quote(int highlight, std::uint32_t tentative) {
  for (int r = 0; r < kQuoteLines; ++r) {
    const int length = terminate_and_measure(r);
    const Marks marked = marks_of(r, length, highlight, tentative);
    const ShownRow& s = g_shown[r];
    if (s.known && s.marked == marked && std::strncmp(s.text, quote[r], kRowSize) == 0) continue;
    draw_marked(r, length, marked, changed_cells(r, length, marked));
    remember(r, length, marked);
  }
}

void forget_shown_quote() {
  for (ShownRow& s : g_shown) s.known = false;
}
