// Solve files: the solve in progress of one quote kept as a small text file, and the store of
// them in the user's state directory, one file per quote. Reads, writes and returns results;
// draws nothing.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "workbench/workbench.h"

// What a solve file holds.
struct SolveRecord {
  std::string name;  // quote_name
  std::string file;  // the quote file's absolute path, empty when it has none yet
  std::string desc;
  std::array<std::string, cryptoquote::kLines> rows;  // each 69 bytes: the quote as typed
  cryptoquote::Assignments letters{};
  int cursor = 0;                                 // the cipher letter under the tally cursor
  std::vector<cryptoquote::Assignments> history;  // the undo history, the oldest step first
  // The pencil work: capitals given to cipher letters the quote lacks, and the letters whose
  // assignment is tentative.
  workbench::AbsentPartners absent;
  workbench::TentativeMarks tentative;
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
std::string solve_path_for(const std::array<std::string, cryptoquote::kLines>& rows);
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

// The store's once-a-run work forgotten, as at process start (for tests).
void reset_solvefile_state();
