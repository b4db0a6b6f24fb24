// The puzzle state.
#include "puzzle/state.h"

#include <cstring>

#include "puzzle/assist.h"
#include "quotefile/quotefile.h"

// One puzzle object holds the data, and the references below it name its arrays, so a write
// through either shows in the other. The loading wrappers fill that same object.
cryptoquote::Puzzle the_puzzle;
char (&quote)[kQuoteRows][kRowSize] = the_puzzle.quote;
int (&len)[kQuoteRows] = the_puzzle.len;
int (&abcs)[kLetterCount] = the_puzzle.abcs;
char (&abc)[kLetterCount + 1] = the_puzzle.abc;
char (&desc)[kDescSize] = the_puzzle.desc;
char (&quote_name)[kQuoteNameSize] = the_puzzle.quote_name;
WINDOWPTR quote_wn;
WINDOWPTR abc_wn;
WINDOWPTR letters;
char abc_letters[kLetterCount + 1];
int error_code = 0;

void clear_quote_rows() { the_puzzle.clear_rows(); }

int load_quote() { return load_quote(the_puzzle); }
int parse_quote(std::span<const std::uint8_t> bytes, std::string* why) {
  return parse_quote(bytes, the_puzzle, why);
}

void reset_puzzle_state() {
  // Assigned in place, so the references above stay bound to the same arrays.
  the_puzzle = cryptoquote::Puzzle{};
  // The window pointers are only dropped; no window is closed here.
  quote_wn = nullptr;
  abc_wn = nullptr;
  letters = nullptr;
  std::memset(abc_letters, 0, sizeof abc_letters);
  error_code = 0;
  reset_assist();
}
