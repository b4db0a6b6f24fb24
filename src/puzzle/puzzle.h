// The puzzle's screens: the tally box, the entry editor, the solving screen and letter
// substitution, over the state in puzzle/state.h.
#pragma once

#include "kit/kit.h"
#include "puzzle/save_dialog.h"
#include "puzzle/state.h"

// Stage results.
constexpr int kStageEnd = 99;  // Esc: the run ends
constexpr int kStageGoOn = 0;  // Home: the run goes on

// The tally box.
void display_abc_box();
int count_abc();

// The entry editor.
int enter_quote();
int wordwrap(int row);

// The solving screen.
int solve_quote();
// Its hint line, on the quote window's interior row 8.
constexpr const char* kSolveHint = " Press ESC to end, HOME to Solve another. ";
constexpr int kSolveHintRow = 8, kSolveHintCol = 12;

// Letter substitution; error_code tells how the last string routine went.
// The string routines take plain data pointers and ordinary calls; no other model exists here.
constexpr signed char memory_model = 0;
void change_character(char* string, int replacement, int target);
int seek_char(const char* string, int sought, int start);
void change_quote(signed char from, signed char to);
void clear_quote();
// Rows 0 to 6 drawn again with the cursor hidden, then the cursor back in the tally box.
void redraw_quote();
