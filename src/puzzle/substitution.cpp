// Letter substitution: assignments applied to and taken back from the quote buffer. The case
// of a letter tells whether it is substituted, so no second copy of the quote is kept.
#include "puzzle/puzzle.h"
#include "puzzle/quote_view.h"

void change_character(char* string, int replacement, int target) {
  static_assert(memory_model == 0);
  error_code = cryptoquote::replace_all(string, static_cast<unsigned char>(target),
                                        static_cast<unsigned char>(replacement))
                   ? 0
                   : 1;
}

int seek_char(const char* string, int sought, int start) {
  static_assert(memory_model == 0);
  error_code = 1;
  const auto* s = reinterpret_cast<const unsigned char*>(string);
  auto what = static_cast<unsigned char>(sought);
  int from = start & 0xFF;
  // A start position beyond the end of the string finds nothing; the scan stops at the end.
  if (from > 0)
    for (int i = 0; i <= from; ++i)
      if (s[i] == '\0') return -1;
  for (int i = from;; ++i) {
    if (s[i] == what) {
      error_code = 0;
      return i;
    }
    if (s[i] == '\0') return -1;
  }
}

void change_quote(signed char from, signed char to) {
  for (auto& row : quote) change_character(row, to, from);
}

void redraw_quote() {
  wn_sync(quote_wn, 0);
  v_sctype(0, 6, 8);
  for (int r = 0; r < kQuoteLines; ++r) draw_quote_row(r);
  wn_sync(abc_wn, 1);
  v_sctype(1, 6, 8);
}

void clear_quote() {
  the_puzzle.clear_assignments();
  count_abc();
  redraw_quote();
}
