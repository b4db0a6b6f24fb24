// The puzzle's state: one puzzle core for the whole run, and the globals that name its parts.
// The globals are the core's own arrays, so the screens and the core never disagree.
#pragma once

#include "cryptoquote/cryptoquote.h"
#include "kit/kit.h"

constexpr int kQuoteRows = cryptoquote::kRows;
constexpr int kQuoteLines = cryptoquote::kLines;
constexpr int kRowSize = cryptoquote::kRowSize;
constexpr int kRowTerminator = cryptoquote::kRowTerminator;
constexpr int kFirstCell = cryptoquote::kFirstCell;
constexpr int kLastCell = cryptoquote::kLastCell;
constexpr int kLetterCount = cryptoquote::kLetters;
constexpr int kDescSize = cryptoquote::kDescSize;
constexpr int kQuoteNameSize = cryptoquote::kNameSize;
constexpr const char* kBlankQuoteName = cryptoquote::kBlankName;

// The puzzle being entered and solved.
extern cryptoquote::Puzzle the_puzzle;

extern char (&quote)[kQuoteRows][kRowSize];
extern int (&len)[kQuoteRows];
extern int (&abcs)[kLetterCount];
extern char (&abc)[kLetterCount + 1];
extern char (&desc)[kDescSize];
extern char (&quote_name)[kQuoteNameSize];
extern WINDOWPTR quote_wn;
extern WINDOWPTR abc_wn;

// The solving screen's.
extern WINDOWPTR letters;  // the strip of letters not yet used, open while solving
extern char abc_letters[kLetterCount + 1];

// Letter substitution's. error_code: 0 when the last string routine found or replaced the
// character, 1 when it did not.
extern int error_code;

// Every row 69 spaces and the terminator; nothing else is touched.
void clear_quote_rows();

// Every global above, and the assist mode's, back to its value at process start (for tests).
void reset_puzzle_state();
