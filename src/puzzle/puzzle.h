// The puzzle: the quote buffer and its companions, the tally box, the entry editor, the solving
// screen and letter substitution. All state is global and lives for the whole run.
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

// Stage results.
constexpr int kStageEnd = 99;  // Esc: the run ends
constexpr int kStageGoOn = 0;  // Home: the run goes on

// Every row 69 spaces and the terminator; nothing else is touched.
void clear_quote_rows();

// The tally box.
void display_abc_box();
int count_abc();

// The entry editor.
int enter_quote();
int wordwrap(int row);

// The solving screen.
extern WINDOWPTR letters;  // the strip of letters not yet used, open while solving
extern char abc_letters[kLetterCount + 1];
int solve_quote();

// Letter substitution. error_code: 0 when the last string routine found or replaced the
// character, 1 when it did not.
extern int error_code;
// The string routines take plain data pointers and ordinary calls; no other model exists here.
constexpr signed char memory_model = 0;
void change_character(char* string, int replacement, int target);
int seek_char(const char* string, int sought, int start);
void change_quote(signed char from, signed char to);
void clear_quote();
// Rows 0 to 6 drawn again with the cursor hidden, then the cursor back in the tally box.
void redraw_quote();
