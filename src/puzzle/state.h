// The puzzle's state: one puzzle core for the whole run, and the globals that name its parts.
// The globals are the core's own arrays, the screens' views of it: they read through them and
// change the puzzle through its operations.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

// The puzzle's quote file: loaded from the file quote_name names (quotefile's results), or
// parsed from its bytes.
int load_quote();
int parse_quote(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// Every global above, and the assist mode's, back to its value at process start (for tests).
void reset_puzzle_state();
