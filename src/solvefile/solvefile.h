// Solve files: the solve in progress of one quote kept as a small text file, and the store of
// them in the user's state directory, one file per quote (and one beside it for a run that found
// it open in another), with a summary index and a lock per solve open. Reads, writes and returns
// results; draws nothing.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <cstdint>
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
  // A puzzle made by the program: its text form (puzzlemaker::encode: its kind, key, keywords,
  // day and cipher text, so its answer), the active solving time so far, and whether it has been
  // solved (the time is then the one it took). Empty for a typed quote.
  std::string puzzle;
  std::int64_t clock_ms = 0;
  bool solved = false;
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
// The solve file of the quote with these rows as typed, named from a hash of them: its name in
// the solves folder, and its path.
std::string solve_name_for(const std::array<std::string, cryptoquote::kLines>& rows);
std::string solve_path_for(const std::array<std::string, cryptoquote::kLines>& rows);
// Whether a solve file's name is that of a solve of the quote whose own solve file is `own`
// (the quote's file itself, or one kept beside it while another run had that open).
bool is_solve_of(const std::string& name, const std::string& own);

// What kept the store from being used or a solve from being kept; `written` when the file is in
// place and only its folder could not be synced (a power loss may still take it).
struct StoreProblem {
  std::string what;    // "the solves folder is a link", "cannot write the solve file"
  std::string reason;  // the system's word for it, or empty
  bool written = false;
  std::string text() const { return reason.empty() ? what : what + " (" + reason + ")"; }
};

// Opens the state folder and its solves and locks folders, once a run, and holds them: made
// (mode 0700) where missing, refused when one is a link, another user's or writable by others;
// the old single solve file moved in. Everything after goes through the folders held, whatever
// their paths come to name. What is wrong, or nothing.
std::optional<StoreProblem> open_solve_store();
// Writes `record` to solve file `name`, never through a link; what went wrong, or nothing.
std::optional<StoreProblem> write_kept_solve(const std::string& name, const SolveRecord& record);
// Deletes solve file `name`; what went wrong, or nothing.
std::optional<StoreProblem> remove_kept_solve(const std::string& name);

// A solve file of the solves folder as --solves shows it: what its record's header says.
struct KeptSolve {
  enum class State { kGood, kDamaged, kRefused };
  std::string name;    // in the solves folder
  std::string path;    // for messages
  timespec changed{};  // the time of the last change
  State state = State::kGood;
  int bad_line = 0;              // kDamaged: the first line that is wrong
  std::string refusal;           // kRefused: why it is not read ("the solve file is a link")
  std::string quote_name, desc;  // kGood: as the record holds them; a typed quote without a
                                 // description has its first cipher words as `desc`
  int assigned = 0, in_use = 0;  // kGood: letters assigned out of the cipher letters used
  // kGood: a puzzle the program made, whether it is solved, and its solving time so far (the
  // time it took, once solved).
  bool made = false, solved = false;
  std::int64_t clock_ms = 0;
};
// The solve files, the newest first (as --solves numbers them from 1). Read from a summary of
// each that the store keeps beside them (rebuilt from the files when it is missing, damaged or
// out of date), so that no solve file itself needs reading.
std::vector<KeptSolve> kept_solves();
// Solve `number` of that list, reading no more of the summary than it needs; nothing when there
// are fewer, `count` then telling how many there are.
std::optional<KeptSolve> kept_solve(int number, int& count);
// The whole record of solve file `name`; on failure `problem` tells the line that is wrong
// (state kDamaged) or why it is not read (kRefused).
std::optional<SolveRecord> read_kept_solve(const std::string& name, KeptSolve& problem);

// A solve taken up by this run: while the lock is held, no other run takes the same solve file.
class SolveLock {
 public:
  enum class Result {
    kTaken,
    kHeldElsewhere,  // another run holds it
    kUnlocked,       // no lock could be had (a file system without locks): go on without
  };
  SolveLock();
  ~SolveLock() { release(); }
  SolveLock(SolveLock&& other) noexcept;
  SolveLock& operator=(SolveLock&& other) noexcept;
  SolveLock(const SolveLock&) = delete;
  SolveLock& operator=(const SolveLock&) = delete;

  Result take(const std::string& name);
  // A new solve file of the quote whose own solve file is `own`, beside it, taken: its name, or
  // nothing when none could be had.
  std::optional<std::string> take_new_beside(const std::string& own);
  void release();
  // The file held (or gone on with unlocked); empty when none.
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
  bool named_ = false;  // name_ held through pc::hold_name as well
};

// A solve's number as typed after /R= or --forget; nothing unless it is a number from 1.
std::optional<int> solve_number(std::string_view text);

// The store's once-a-run work forgotten, as at process start (for tests).
void reset_solvefile_state();
