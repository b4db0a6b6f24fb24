// The puzzle state.
#include "puzzle/state.h"

#include <cstring>

char quote[kQuoteRows][kRowSize];
int len[kQuoteRows];
int abcs[kLetterCount];
char abc[kLetterCount + 1] = "                          ";
char desc[kDescSize];
char quote_name[kQuoteNameSize] = "           ";
WINDOWPTR quote_wn;
WINDOWPTR abc_wn;
WINDOWPTR letters;
char abc_letters[kLetterCount + 1];
int error_code = 0;

void clear_quote_rows() {
  for (auto& row : quote) {
    std::memset(row, ' ', kRowTerminator);
    row[kRowTerminator] = '\0';
  }
}

void reset_puzzle_state() {
  std::memset(quote, 0, sizeof quote);
  std::memset(len, 0, sizeof len);
  std::memset(abcs, 0, sizeof abcs);
  std::memset(abc, ' ', kLetterCount);
  abc[kLetterCount] = '\0';
  std::memset(desc, 0, sizeof desc);
  std::strcpy(quote_name, kBlankQuoteName);
  quote_wn = nullptr;
  abc_wn = nullptr;
  letters = nullptr;
  std::memset(abc_letters, 0, sizeof abc_letters);
  error_code = 0;
}
