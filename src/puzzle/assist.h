// The assist mode (/A): helps beyond the plain solving screen, all of them off unless asked for.
// The letter under the tally cursor is highlighted in the quote, F2 shows an analysis of the
// cipher text, Backspace undoes the last change of the assignments, F7 keeps the letters, and the
// solve in progress is kept in a file so that /R can take it up again in a later run. The
// solving screen reaches the mode through its aid (puzzle/solving_aid.h); this is what the mode
// keeps beside it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/puzzle.h"

// Set by /A or /R on the command line.
extern bool assist_mode;

// Every assist global back to its value at process start.
void reset_assist();

// --- The command line ------------------------------------------------------------------------

// Notes an upper-cased argument: /A turns the assist mode on, /R too and asks for a resume.
void note_assist_argument(const char* arg);
// With /R: loads the solve file into the puzzle state, or ends the run with status 1 and a
// message (no solve file, or one that cannot be read or is damaged; it is left as it is).
void resume_or_exit();
// Whether a loaded solve waits for the first solving screen.
bool resume_pending();

// --- Assignments -----------------------------------------------------------------------------

using Assignments = cryptoquote::Assignments;  // per cipher letter its capital or a space

Assignments current_assignments();
// Rows 0 to 7 of the quote with every assignment undone, as F7 would save them.
void typed_quote(char rows[kQuoteRows][kRowSize]);
// Puts these assignments in place of the current ones; the screen shows them when it next draws.
void set_assignments(const Assignments& wanted);

// --- Undo history ----------------------------------------------------------------------------

void clear_history();
// Records the assignments as they were before a change.
void record_change(const Assignments& before);
// The last change undone; false when there is none. The screen shows it when it next draws.
bool undo_change();
std::size_t history_size();

// --- Analysis --------------------------------------------------------------------------------

// The lines of the analysis window for the quote as typed.
std::vector<std::string> analysis_lines();
// The analysis window over the quote window until a key is pressed; the screen beneath comes
// back as it was, and the caller puts the cursor back.
void show_analysis();

// --- The solve file --------------------------------------------------------------------------

// What a solve file holds.
struct SolveRecord {
  std::string name;  // quote_name
  std::string file;  // the quote file's absolute path, empty when it has none yet
  std::string desc;
  std::array<std::string, kQuoteLines> rows;  // each 69 bytes: the quote as typed
  Assignments letters{};
  int cursor = 0;  // the cipher letter under the tally cursor
};

std::string encode_solve(const SolveRecord& record);
// The record, or nothing when the text is not a complete, well-formed solve file; `line` then
// tells the first line that is wrong.
std::optional<SolveRecord> decode_solve(std::string_view text, int* line = nullptr);

// $XDG_STATE_HOME/korvanex/solve, or ~/.local/state/korvanex/solve; empty when neither is known.
std::string solve_file_path();
// The solve in progress as a record.
SolveRecord current_solve(int cursor);
// Writes the solve in progress when it differs from what was last written; a failure is tried
// again at the next call. True when the file holds the solve.
bool save_solve(int cursor);
// save_solve once the screen has been shown, when the next key wait begins.
void save_solve_when_waiting(int cursor);
// At the start of a solve: the assignments and the cursor of a pending resume put in place
// (the quote is not redrawn); nothing when there is none.
std::optional<int> take_up_assignments();
// The quote's file is looked up again at the next save (after F7, which may have given it one).
void forget_quote_file();
