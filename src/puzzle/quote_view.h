// The quote's rows in the quote window. The view remembers what each row shows, so the screens
// draw only the rows that changed; everything drawn in the quote window's rows goes through it.
#pragma once

constexpr int kHighlightColour = 0x30;  // black on cyan
constexpr int kHighlightMono = 0x70;    // reverse video
constexpr int kNoHighlight = -1;

// Writes the terminator of buffer row `row` and draws the row on its interior row, every byte
// as its glyph (a stored control character is shown, never acted on).
void draw_quote_row(int row);
// One cell of the buffer at its place in the quote window.
void draw_quote_cell(int row, int col);
// Rows 0 to 6 as the buffer holds them, every occurrence of cipher letter `highlight` and of its
// capital in the highlight attribute (none for kNoHighlight); only the cells that look different
// from what they show are drawn.
void show_quote(int highlight);
// What the rows show is no longer known (a new quote window): the next show_quote draws them all.
void forget_shown_quote();
