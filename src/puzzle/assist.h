// The assist mode (/A): helps beyond the plain solving screen, all of them off unless asked for.
// The letter under the tally cursor is highlighted in the quote, F2 shows an analysis of the
// cipher text, Backspace undoes the last change of the assignments, F7 keeps the letters, and the
// solve in progress is kept in a file so that /R can take it up again in a later run. The
// solving screen reaches the mode through its aid (puzzle/solving_aid.h); this is what the
// shell asks of it. The mode's state is one object (puzzle/assist_mode.h).
#pragma once

#include <cstddef>
#include <string>

#include "cryptoquote/cryptoquote.h"

namespace puzzlemaker {
struct MadePuzzle;
}

using Assignments = cryptoquote::Assignments;  // per cipher letter its capital or a space

// Set by /A or /R on the command line.
extern bool assist_mode;

// The mode's state, and the assist flag, back to their values at process start.
void reset_assist();

// Notes an upper-cased argument: /A turns the assist mode on, /R too and asks for a resume.
void note_assist_argument(const char* arg);
// With /R: loads the solve file into the puzzle state, or ends the run with status 1 and a
// message (no solve file, or one that cannot be read or is damaged; it is left as it is).
void resume_or_exit();
// Notes a made puzzle's argument (/N, /N=K1 to /N=K4, /N=P, /D, /D=DATE, /P=ID), upper-cased,
// and as typed; these turn the assist mode on.
void note_puzzle_argument(const char* arg, const char* typed);
// Makes the puzzle asked for into the puzzle state, or ends the run with status 1 and a message
// (no fortune file, no word list for a keyed one, an argument that names no puzzle).
void start_puzzle_or_exit();
// The folder of fortune files that puzzles are made from, in place of Debian's (for tests).
void set_fortune_folder(std::string path);
// The made puzzle being solved, or waiting for the first solving screen; null for a typed quote.
const puzzlemaker::MadePuzzle* made_puzzle();
// Whether a loaded solve, or a made puzzle, waits for the first solving screen.
bool resume_pending();
// Writes what the solve file lacks at once, showing nothing; for every way the run ends.
void keep_solve_now() noexcept;

// The length of the undo history.
std::size_t history_size();
