// The quote's rows in the quote window. The view remembers what each row shows, so the screens
// draw only the rows that changed; everything drawn in the quote window's rows goes through it.
#pragma once

#include <cstdint>

constexpr int kHighlightColour = 0x30;  // black on cyan
constexpr int kHighlightMono = 0x70;    // reverse video
constexpr int kNoHighlight = -1;
// A tentative assignment's capitals: yellow on the quote's blue (bright on a monochrome display),
// yellow on cyan where the highlight falls on them too.
constexpr int kTentativeColour = 0x1E;
constexpr int kTentativeHighlight = 0x3E;

// What marks a cell of the quote: the highlight, a tentative capital, or both.
constexpr char kMarkHighlight = 1, kMarkTentative = 2;
// The attribute of a cell with these marks (not none), for the display in use.
int mark_attribute(int marks);

// Writes the terminator of buffer row `row` and draws the row on its interior row, every byte
// as its glyph (a stored control character is shown, never acted on).
void draw_quote_row(int row);
// One cell of the buffer at its place in the quote window.
void draw_quote_cell(int row, int col);
// Rows 0 to 6 as the buffer holds them, every occurrence of cipher letter `highlight` and of its
// capital in the highlight attribute (none for kNoHighlight), and the capitals of the cipher
// letters in `tentative` (one bit each, a the lowest) in the tentative one; only the cells that
// look different from what they show are drawn.
void show_quote(int highlight, std::uint32_t tentative = 0);
// What the rows show is no longer known (a new quote window): the next show_quote draws them all.
void forget_shown_quote();
