// The puzzle's state: the quote buffer and its companions. All of it is global and lives for the
// whole run; quote files read and write it.
#pragma once

#include "kit/kit.h"

constexpr int kQuoteRows = 8;       // rows 0 to 6 are the quote's lines; row 7 is a spare
constexpr int kQuoteLines = 7;      // rows that are edited, shown and counted
constexpr int kRowSize = 70;        // 69 characters and the terminator
constexpr int kRowTerminator = 69;  // index of a row's terminator
constexpr int kFirstCell = 1;       // column 0 is the margin
constexpr int kLastCell = 64;       // the last of a line's 64 cells
constexpr int kLetterCount = 26;
constexpr int kDescSize = 62;                           // 61 characters and a terminator
constexpr int kQuoteNameSize = 13;                      // 12 characters and a terminator
constexpr const char* kBlankQuoteName = "           ";  // 11 spaces: no file yet

extern char quote[kQuoteRows][kRowSize];
extern int len[kQuoteRows];
extern int abcs[kLetterCount];
extern char abc[kLetterCount + 1];
extern char desc[kDescSize];
extern char quote_name[kQuoteNameSize];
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

// Every global above back to its value at process start (for tests).
void reset_puzzle_state();
