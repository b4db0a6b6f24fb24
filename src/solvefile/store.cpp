// Where solves are kept: one file per quote in the solves folder of the state directory, named
// from a hash of the cipher text (and, for a solve kept while another run had that file open, a
// file beside it). The folders are opened once a run and held: every later read, write, rename
// and removal goes through them, so a folder swapped for a link after the check reaches nothing
// outside. Nothing is written through a link or into a folder that someone else could change.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "pc/pc.h"
#include "quotefile/safe_file.h"
#include "solvefile/solvefile.h"
#include "solvefile/store_internal.h"

namespace solvestore {

Folders& folders() {
  static Folders held;
  return held;
}

}  // namespace solvestore

namespace {

using solvestore::folders;

// Far more than any solve file; a larger file is no solve file.
constexpr std::size_t kReadLimit = 64 * 1024;
constexpr std::size_t kHashDigits = 16;
constexpr const char* kSolvesFolder = "solves";
constexpr const char* kLocksFolder = "locks";
constexpr const char* kOldSolveFile = "solve";
// Numbers of the solve files kept beside a quote's own: from 2, at most this many.
constexpr int kFirstBeside = 2, kLastBeside = 999;
// A solve's name as held across runs that share no lock files (see SolveLock::take).
constexpr const char* kNameHoldPrefix = "korvanex-solve:";

StoreProblem problem(std::string what, int error) {
  return {std::move(what), error == 0 ? "" : std::strerror(error), false};
}

std::optional<StoreProblem> refusal_problem(HeldFolder::Refusal refusal, const std::string& label) {
  const int error = errno;
  switch (refusal) {
    case HeldFolder::Refusal::kNone:
      return std::nullopt;
    case HeldFolder::Refusal::kUnreachable:
      return problem("cannot reach the " + label, error);
    case HeldFolder::Refusal::kCannotMake:
      return problem("cannot make the " + label, error);
    case HeldFolder::Refusal::kLink:
      return problem("the " + label + " is a link", 0);
    case HeldFolder::Refusal::kNotAFolder:
      return problem("the " + label + " is no folder", 0);
    case HeldFolder::Refusal::kForeign:
      return problem("the " + label + " belongs to another user", 0);
    case HeldFolder::Refusal::kOpenToOthers:
      return problem("the " + label + " is writable by others", 0);
  }
  return std::nullopt;
}

// The text of the file open at `fd` (closed here), a regular file of at most kReadLimit bytes;
// nothing (errno set) when it cannot be read.
std::optional<std::string> read_text(int fd, struct stat& st) {
  if (fd < 0) return std::nullopt;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return std::nullopt;
  }
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    if (text.size() > kReadLimit) break;
  }
  close(fd);
  return text;
}

bool older(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec < b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

// The single solve file of earlier versions, moved into the solves folder under its quote's
// name (its time of change kept); where that quote has a newer solve there, it gives way. A
// link or a damaged file is left as it is.
void move_old_solve_file() {
  const solvestore::Folders& f = folders();
  struct stat old {};
  auto text = read_text(f.state.open_file(kOldSolveFile, O_RDONLY | O_NONBLOCK | O_NOCTTY), old);
  if (!text) return;
  auto record = decode_solve(*text);
  if (!record) return;
  const std::string target = solve_name_for(record->rows);
  struct stat kept {};
  if (f.solves.stat(target, kept) && older(old, kept)) {
    f.state.remove(kOldSolveFile);
    return;
  }
  f.state.rename(kOldSolveFile, f.solves, target);
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The lock file of solve file `name`, open at `fd` and locked, is the one the name has now (a
// run that ended may have removed it while this one waited).
bool still_named(int fd, const std::string& name) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && folders().locks.stat(name, named) &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

void reset_solvefile_state() {
  solvestore::Folders& f = folders();
  f.state.close();
  f.solves.close();
  f.locks.close();
}

std::string state_dir() {
  // Relative values are to be ignored, as the base directory rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/korvanex";
}

std::string solves_dir() {
  std::string dir = state_dir();
  return dir.empty() ? "" : dir + "/" + kSolvesFolder;
}

std::string solve_name_for(const std::array<std::string, cryptoquote::kLines>& rows) {
  // FNV-1a over the rows as typed: the same cipher text, wherever it came from, is one quote.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const std::string& row : rows) {
    for (unsigned char c : row) {
      hash ^= c;
      hash *= 0x100000001b3u;
    }
  }
  char name[kHashDigits + 1];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::string solve_path_for(const std::array<std::string, cryptoquote::kLines>& rows) {
  return solves_dir() + "/" + solve_name_for(rows);
}

bool is_solve_of(const std::string& name, const std::string& own) {
  return name.size() >= kHashDigits && own.size() >= kHashDigits &&
         name.compare(0, kHashDigits, own, 0, kHashDigits) == 0;
}

bool solvestore::is_solve_file_name(std::string_view name) {
  if (name.size() < kHashDigits) return false;
  for (char c : name.substr(0, kHashDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  if (name.size() == kHashDigits) return true;
  if (name[kHashDigits] != '.') return false;
  const std::string_view digits = name.substr(kHashDigits + 1);
  auto number = solve_number(digits);
  return number && digits[0] != '0' && *number >= kFirstBeside && *number <= kLastBeside;
}

std::optional<StoreProblem> open_solve_store() {
  solvestore::Folders& f = folders();
  if (f.ready()) return std::nullopt;
  const std::string dir = state_dir();
  if (dir.empty()) return StoreProblem{"neither XDG_STATE_HOME nor HOME names a folder", "", false};
  HeldFolder state, solves, locks;
  if (auto p = refusal_problem(state.open_private(dir), "state folder")) return p;
  if (auto p = refusal_problem(solves.open_private(state, kSolvesFolder), "solves folder"))
    return p;
  if (auto p = refusal_problem(locks.open_private(state, kLocksFolder), "locks folder")) return p;
  f.state = std::move(state);
  f.solves = std::move(solves);
  f.locks = std::move(locks);
  // Left-over temporary files are removed when the index is rebuilt, which they cause.
  move_old_solve_file();
  return std::nullopt;
}

std::optional<StoreProblem> write_kept_solve(const std::string& name, const SolveRecord& record) {
  if (auto p = open_solve_store()) return p;
  const std::string text = encode_solve(record);
  solvestore::IndexUpdate update;
  SafeFile file;
  SafeFile::Result result = SafeFile::Result::kFailed;
  if (file.create(folders().solves, name, true, SafeFile::Links::kRefuse))
    result = file.commit(bytes_of(text));
  const int error = errno;
  if (result == SafeFile::Result::kDone || result == SafeFile::Result::kUnsynced)
    update.written(name, record);
  if (result == SafeFile::Result::kDone) return std::nullopt;
  if (result == SafeFile::Result::kUnsynced)
    return StoreProblem{"the solves folder could not be synced", std::strerror(error), true};
  reset_solvefile_state();  // the folders are looked at again before the next try
  if (error == ELOOP) return problem("the solve file is a link", 0);
  if (error == EPERM) return problem("the solve file belongs to another user", 0);
  return problem("cannot write the solve file", error);
}

std::optional<StoreProblem> remove_kept_solve(const std::string& name) {
  if (auto p = open_solve_store()) return p;
  solvestore::IndexUpdate update;
  const HeldFolder& solves = folders().solves;
  if (!solves.remove(name)) {
    if (errno != ENOENT) return problem("cannot delete " + solves_dir() + "/" + name, errno);
  } else {
    pc::file_removed(solves.path() + "/" + name);  // a console's own store forgets it too
  }
  update.removed(name);
  return std::nullopt;
}

std::optional<SolveRecord> solvestore::read_solve(const std::string& name, KeptSolve& what,
                                                  struct stat& st) {
  what.name = name;
  what.path = solves_dir() + "/" + name;
  what.state = KeptSolve::State::kRefused;
  const HeldFolder& solves = folders().solves;
  if (!solves.stat(name, st)) {
    what.refusal = std::string("the solve file cannot be reached (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  what.changed = st.st_mtim;
  if (S_ISLNK(st.st_mode)) {
    what.refusal = "the solve file is a link";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    what.refusal = "the solve file is no file";
    return std::nullopt;
  }
  if (st.st_uid != geteuid()) {
    what.refusal = "the solve file belongs to another user";
    return std::nullopt;
  }
  struct stat opened {};
  auto text = read_text(solves.open_file(name, O_RDONLY | O_NONBLOCK | O_NOCTTY), opened);
  if (!text) {
    what.refusal = std::string("the solve file cannot be read (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  st = opened;
  what.changed = st.st_mtim;
  auto record = decode_solve(*text, &what.bad_line);
  if (!record) {
    what.state = KeptSolve::State::kDamaged;
    return std::nullopt;
  }
  summarize(*record, what);
  return record;
}

namespace {

// A typed quote without a description is told by its first cipher words, as far as they fit.
std::string first_words(const SolveRecord& r) {
  constexpr std::size_t kWidth = 30;
  std::string text;
  for (const std::string& row : r.rows) text += row + ' ';
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t begin = text.find_first_not_of(' ', at);
    if (begin == std::string::npos) break;
    const std::size_t end = text.find(' ', begin);
    const std::string word = text.substr(begin, end - begin);
    if (out.size() + (out.empty() ? 0 : 1) + word.size() > kWidth) {
      out += out.empty() ? word.substr(0, kWidth) + "..." : " ...";
      break;
    }
    out += (out.empty() ? "" : " ") + word;
    at = end;
  }
  return out;
}

}  // namespace

void solvestore::summarize(const SolveRecord& r, KeptSolve& into) {
  bool used[cryptoquote::kLetters] = {};
  for (const std::string& row : r.rows)
    for (char c : row)
      if (c >= 'a' && c <= 'z') used[c - 'a'] = true;
  into.state = KeptSolve::State::kGood;
  into.quote_name = r.name;
  into.desc = r.desc;
  if (r.name == cryptoquote::kBlankName && r.desc.find_first_not_of(' ') == std::string::npos)
    into.desc = first_words(r);
  into.in_use = into.assigned = 0;
  for (int l = 0; l < cryptoquote::kLetters; ++l) {
    into.in_use += used[l];
    into.assigned += used[l] && r.letters[static_cast<std::size_t>(l)] != ' ';
  }
  into.made = !r.puzzle.empty();
  into.solved = r.solved;
  into.clock_ms = r.clock_ms;
}

std::optional<SolveRecord> read_kept_solve(const std::string& name, KeptSolve& problem) {
  if (open_solve_store()) {
    problem.state = KeptSolve::State::kRefused;
    problem.refusal = "the solves folder cannot be used";
    return std::nullopt;
  }
  struct stat st {};
  return solvestore::read_solve(name, problem, st);
}

// --- One run per solve ---------------------------------------------------------------------

void solvestore::remove_stale_locks() {
  const HeldFolder& locks = folders().locks;
  auto names = locks.names();
  if (!names) return;
  for (const std::string& name : *names) {
    // One that can be locked is no run's: a run killed left it.
    int fd = locks.open_file(name, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, name)) locks.remove(name);
    close(fd);
  }
}

// The store's folders made first, so that they outlive a lock held in static storage.
SolveLock::SolveLock() { folders(); }

SolveLock::SolveLock(SolveLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      named_(std::exchange(other.named_, false)) {
  folders();
  other.name_.clear();
}

SolveLock& SolveLock::operator=(SolveLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    named_ = std::exchange(other.named_, false);
    other.name_.clear();
  }
  return *this;
}

SolveLock::Result SolveLock::take(const std::string& name) {
  release();
  if (open_solve_store()) return Result::kUnlocked;
  // A lock file beside none of the solve files: the solves folder changes only with them.
  for (int attempt = 0; attempt < 10; ++attempt) {
    int fd = folders().locks.open_file(name, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) break;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      close(fd);
      if (held) return Result::kHeldElsewhere;
      break;
    }
    if (still_named(fd, name)) {
      // Runs whose lock files are not shared (a browser's tabs) hold the name as well.
      const pc::NameHold hold = pc::hold_name(std::string(kNameHoldPrefix) + name);
      if (hold == pc::NameHold::kHeldElsewhere) {
        close(fd);
        return Result::kHeldElsewhere;
      }
      fd_ = fd;
      name_ = name;
      named_ = hold == pc::NameHold::kHeld;
      return Result::kTaken;
    }
    close(fd);
  }
  name_ = name;  // gone on with, unheld
  return Result::kUnlocked;
}

std::optional<std::string> SolveLock::take_new_beside(const std::string& own) {
  release();
  const std::string base = own.substr(0, kHashDigits);
  for (int n = kFirstBeside; n <= kLastBeside; ++n) {
    const std::string name = base + "." + std::to_string(n);
    struct stat st {};
    if (folders().solves.stat(name, st)) continue;  // another solve's, kept or open
    if (take(name) == Result::kHeldElsewhere) continue;
    // Taken: still new, now that no other run can claim it.
    if (!folders().solves.stat(name, st)) return name;
    release();
  }
  return std::nullopt;
}

void SolveLock::release() {
  if (fd_ >= 0 && !open_solve_store()) {
    // Removed while held, so no lock file outlives its run; a run waiting on it finds it gone.
    if (still_named(fd_, name_)) folders().locks.remove(name_);
  }
  if (fd_ >= 0) close(fd_);
  if (named_) pc::let_go_name(std::string(kNameHoldPrefix) + name_);
  fd_ = -1;
  named_ = false;
  name_.clear();
}
