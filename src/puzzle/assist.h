// The assist mode (/A): helps beyond the plain solving screen, all of them off unless asked for.
// The letter under the tally cursor is highlighted in the quote, F2 shows an analysis of the
// cipher text, Backspace undoes the last change of the assignments, F7 keeps the letters, and the
// solve in progress is kept in a file so that /R can take it up again in a later run. The
// solving screen reaches the mode through its aid (puzzle/solving_aid.h); this is what the mode
// keeps beside it.
#pragma once

#include <time.h>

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
// The last `limit` steps, the oldest first; and a history put in place of the current one.
std::vector<Assignments> recent_history(std::size_t limit);
void restore_history(const std::vector<Assignments>& steps);

// --- Analysis --------------------------------------------------------------------------------

// The lines of the analysis window for the quote as typed.
std::vector<std::string> analysis_lines();
// The analysis window over the quote window until a key is pressed; the screen beneath comes
// back as it was, and the caller puts the cursor back.
void show_analysis();

// The cipher words of the quote as typed, in order, apostrophes kept ("dpo'u").
std::vector<std::string> cipher_words();
// Whether the quote is five-letter groups (four words or more, all but the last five letters
// long, no apostrophe):
// text without word divisions, analysed as one run of letters.
bool is_patristocrat();
const char* analysis_title();

// --- Pattern words ---------------------------------------------------------------------------

namespace words {
class WordList;
}
// The word list of the pattern words, read from words::kDefaultPath or the path set here (tests).
void set_word_list_path(std::string path);
words::WordList& word_list();
void forget_word_list();
// Pages of `rows` lines of at most `width`: each distinct cipher word, longest first, with its
// letter pattern; with a list, the number of its words that fit the pattern and the assignments,
// and those words on the lines after when there are at most twenty. Without a list the first
// lines say how to install one.
std::vector<std::vector<std::string>> pattern_pages(const std::vector<std::string>& cipher,
                                                    const Assignments& letters,
                                                    const words::WordList* list, std::size_t rows,
                                                    std::size_t width);

// --- The key window --------------------------------------------------------------------------

// Letters in adjacent places that follow one another in the alphabet (z before a).
struct LetterRun {
  int start = 0;
  std::string letters;  // empty when no two adjacent places make a run
};
// The longest run in a line of places, a space where nothing stands; the leftmost of equals.
LetterRun longest_run(std::string_view line);
// The lines of the key window: the plaintext alphabet with the cipher letter under each
// capital, the cipher alphabet with the capital under each letter, and their longest runs.
std::vector<std::string> key_window_lines(const Assignments& letters);
// The key window over the quote until a key is pressed; the screen beneath comes back.
void show_key_window(const Assignments& letters);

// --- The solve file --------------------------------------------------------------------------

// What a solve file holds.
struct SolveRecord {
  std::string name;  // quote_name
  std::string file;  // the quote file's absolute path, empty when it has none yet
  std::string desc;
  std::array<std::string, kQuoteLines> rows;  // each 69 bytes: the quote as typed
  Assignments letters{};
  int cursor = 0;                    // the cipher letter under the tally cursor
  std::vector<Assignments> history;  // the undo history, the oldest step first
};
// The undo steps a solve file keeps: the most recent ones.
constexpr std::size_t kSolveHistoryLimit = 1000;

std::string encode_solve(const SolveRecord& record);
// The record, or nothing when the text is not a complete, well-formed solve file; `line` then
// tells the first line that is wrong.
std::optional<SolveRecord> decode_solve(std::string_view text, int* line = nullptr);

// $XDG_STATE_HOME/korvanex, or ~/.local/state/korvanex; empty when neither is known.
std::string state_dir();
// Its solves folder, one solve file for each quote solved in the assist mode.
std::string solves_dir();
// The solve file of the quote with these rows as typed, named from a hash of them.
std::string solve_path_for(const std::array<std::string, kQuoteLines>& rows);
// Makes ready the state and solves folders, once a run: made (mode 0700) where missing, refused
// when one is a link, another user's or writable by others; the old single solve file moved in.
// What is wrong, or nothing.
std::optional<std::string> open_solve_store();
// Writes a solve file, never through a link; what went wrong, or nothing.
std::optional<std::string> write_kept_solve(const std::string& path, const std::string& text);

// A solve file of the solves folder.
struct KeptSolve {
  std::string path;
  std::optional<SolveRecord> record;  // nothing when it is damaged
  int bad_line = 0;                   // then the first line that is wrong
  timespec changed{};                 // the time of the last change
};
// The solve files, the newest first (as --solves numbers them from 1).
std::vector<KeptSolve> kept_solves();
// A solve's number as typed after /R= or --forget; nothing unless it is a number from 1.
std::optional<int> solve_number(std::string_view text);

// The solve in progress as a record, with the recent part of its history.
SolveRecord current_solve(int cursor);
// Once the screen has been shown: the solve file written if the solve has changed and no key
// comes for a moment, or none has stopped coming for two seconds; at most about twice a second.
// The first failure since the last success shows a notice for about two seconds; the write is
// tried again after the next key.
void save_solve_when_waiting(int cursor);
// At the start of a solve: the assignments, history and cursor of a pending resume put in place
// (the quote is not redrawn); nothing when there is none.
std::optional<int> take_up_assignments();
// The quote's file is looked up again at the next save (after F7, which may have given it one).
void forget_quote_file();
// Writes what the solve file lacks at once, showing nothing; for every way the run ends.
void keep_solve_now() noexcept;
// A window begins (true) or ends covering the quote: meanwhile the letters kept are those of
// the last key wait, since F7 and F10 undo them for the while.
void solve_covered(bool begins);
// Leaving the solving screen: the solve kept, the notice closed.
void end_solve_keeping();

// The assist mode's own state on the solving screen (the notice) back to its start.
void reset_assist_aid();
