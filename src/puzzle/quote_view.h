// Drawing the quote's rows in the quote window.
#pragma once

// Writes the terminator of buffer row `row` and draws the row on its interior row, every byte
// as its glyph (a stored control character is shown, never acted on).
void draw_quote_row(int row);
// One cell of the buffer at its place in the quote window.
void draw_quote_cell(int row, int col);
