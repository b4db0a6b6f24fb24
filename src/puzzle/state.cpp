// The puzzle state.
#include <cstring>

#include "puzzle/puzzle.h"

char quote[kQuoteRows][kRowSize];
int len[kQuoteRows];
int abcs[kLetterCount];
char abc[kLetterCount + 1] = "                          ";
char desc[kDescSize];
char quote_name[kQuoteNameSize] = "           ";
WINDOWPTR quote_wn;
WINDOWPTR abc_wn;

void clear_quote_rows() {
  for (auto& row : quote) {
    std::memset(row, ' ', kRowTerminator);
    row[kRowTerminator] = '\0';
  }
}
