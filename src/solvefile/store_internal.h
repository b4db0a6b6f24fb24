// Inside the solve store: the folders it holds, reading a solve file, and the summary index that
// --solves and /R read instead of the solve files. Only src/solvefile includes this.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "quotefile/held_folder.h"
#include "solvefile/solvefile.h"

namespace solvestore {

// The folders of the store, held from open_solve_store on; closed until it has succeeded.
struct Folders {
  HeldFolder state, solves, locks;
  bool ready() const { return solves.is_open(); }
};
Folders& folders();

// A solve file's name: 16 hex digits, then for a solve kept beside its quote's own a point and
// a number from 2.
bool is_solve_file_name(std::string_view name);

// Solve file `name` of the solves folder, read whole and decoded; on failure `what` says why.
// `st` is what lstat tells of the name, when it is there at all.
std::optional<SolveRecord> read_solve(const std::string& name, KeptSolve& what, struct stat& st);
// What --solves shows of a record.
void summarize(const SolveRecord& record, KeptSolve& into);
// Removes the lock files that no run holds.
void remove_stale_locks();

// One change of the solves folder by this run, entered in the index. Made before the change,
// it holds the index's lock until it ends; a change made while the index was out of date, or
// without the lock, leaves the index to be rebuilt by the next reader.
class IndexUpdate {
 public:
  IndexUpdate();
  ~IndexUpdate();
  IndexUpdate(const IndexUpdate&) = delete;
  IndexUpdate& operator=(const IndexUpdate&) = delete;

  // Solve file `name` is in place, holding `record`.
  void written(const std::string& name, const SolveRecord& record);
  void removed(const std::string& name);

 private:
  void append(const std::string& line);

  int journal_ = -1;
  bool locked_ = false;
  bool current_ = false;   // the index told the solves folder as it was before the change
  std::size_t lines_ = 0;  // in the journal before the change
};

}  // namespace solvestore
