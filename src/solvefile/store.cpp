// Where solves are kept: one file per quote in the solves folder of the state directory, named
// from a hash of the cipher text. The folders are the user's own; nothing is written through a
// link or into a folder that someone else could change.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "quotefile/safe_file.h"
#include "solvefile/solvefile.h"

namespace {

constexpr mode_t kStateDirMode = 0700;
// Far more than any solve file; a larger file is no solve file.
constexpr std::size_t kReadLimit = 64 * 1024;
constexpr std::size_t kHashDigits = 16;

bool g_store_ready = false;

// Each missing directory of `dir` made, private to the user as state directories are.
bool make_directories(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), kStateDirMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string with_reason(const std::string& what, int error) {
  return what + " (" + std::strerror(error) + ")";
}

// What keeps `dir` from being a folder of ours: made when missing, else it must be a real
// directory owned by this user that no one else may write to.
std::optional<std::string> folder_problem(const std::string& dir, const std::string& label) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return with_reason("cannot reach the " + label, errno);
    if (!make_directories(dir) || lstat(dir.c_str(), &st) != 0)
      return with_reason("cannot make the " + label, errno);
  }
  if (S_ISLNK(st.st_mode)) return "the " + label + " is a link";
  if (!S_ISDIR(st.st_mode)) return "the " + label + " is no folder";
  if (st.st_uid != geteuid()) return "the " + label + " belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "the " + label + " is writable by others";
  return std::nullopt;
}

bool is_solve_file_name(std::string_view name) {
  return name.size() == kHashDigits && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The text of a solve file, never through a link; nothing (errno set) when it cannot be read.
std::optional<std::string> read_text(const std::string& path, struct stat* st) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    int error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return std::nullopt;
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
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
  const std::string old_path = state_dir() + "/solve";
  struct stat old {};
  auto text = read_text(old_path, &old);
  if (!text) return;
  auto record = decode_solve(*text);
  if (!record) return;
  const std::string target = solve_path_for(record->rows);
  struct stat kept {};
  if (lstat(target.c_str(), &kept) == 0 && older(old, kept)) {
    unlink(old_path.c_str());
    return;
  }
  std::rename(old_path.c_str(), target.c_str());
}

}  // namespace

void reset_solvefile_state() { g_store_ready = false; }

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
  return dir.empty() ? "" : dir + "/solves";
}

std::string solve_path_for(const std::array<std::string, cryptoquote::kLines>& rows) {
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
  return solves_dir() + "/" + name;
}

std::optional<std::string> open_solve_store() {
  if (g_store_ready) return std::nullopt;
  const std::string dir = state_dir();
  if (dir.empty()) return "neither XDG_STATE_HOME nor HOME names a folder";
  if (auto problem = folder_problem(dir, "state folder")) return problem;
  if (auto problem = folder_problem(solves_dir(), "solves folder")) return problem;
  remove_stale_temp_files(solves_dir());
  move_old_solve_file();
  g_store_ready = true;
  return std::nullopt;
}

std::optional<std::string> write_kept_solve(const std::string& path, const std::string& text) {
  if (auto problem = open_solve_store()) return problem;
  SafeFile file;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  if (file.create(path, true, SafeFile::Links::kRefuse) &&
      file.commit(bytes) == SafeFile::Result::kDone)
    return std::nullopt;
  const int error = errno;
  g_store_ready = false;  // looked at again before the next try
  if (error == ELOOP) return "the solve file is a link";
  if (error == EPERM) return "the solve file belongs to another user";
  return with_reason("cannot write the solve file", error);
}

std::vector<KeptSolve> kept_solves() {
  std::vector<KeptSolve> kept;
  const std::string dir = solves_dir();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return kept;
  while (dirent* e = readdir(d)) {
    if (!is_solve_file_name(e->d_name)) continue;
    KeptSolve k;
    k.path = dir + "/" + e->d_name;
    struct stat st {};
    auto text = read_text(k.path, &st);
    if (!text) continue;
    k.changed = st.st_mtim;
    k.record = decode_solve(*text, &k.bad_line);
    kept.push_back(std::move(k));
  }
  closedir(d);
  std::sort(kept.begin(), kept.end(), [](const KeptSolve& a, const KeptSolve& b) {
    if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
    if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
    return a.path < b.path;
  });
  return kept;
}
