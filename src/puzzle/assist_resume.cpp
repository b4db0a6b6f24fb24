// Keeping the solve in progress in the solve file, and taking it up again with /R.
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "puzzle/assist.h"
#include "quotefile/safe_file.h"
#include "quotefile/source.h"

namespace {

constexpr const char* kNoSolve = "No solve to resume.\n";
// Far more than any solve file; a larger file is no solve file.
constexpr std::size_t kReadLimit = 64 * 1024;
constexpr mode_t kStateDirMode = 0700;

bool g_resume_requested = false;
std::optional<SolveRecord> g_pending;
// What the solve file was last written with; empty when it has yet to be, or the write failed.
std::string g_written;
// The absolute path of quote_name's file, for g_file_of.
std::string g_file_of;
std::string g_file;
bool g_file_known = false;
int g_cursor = 0;  // the current letter, for the save while waiting

std::string absolute_file(const std::string& name) {
  if (name == kBlankQuoteName) return "";
  std::string path = path_to_save(name.c_str());
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "";
  if (path.front() == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  return std::string(cwd) + (cwd[1] == '\0' ? "" : "/") + path;
}

// The quote's file, looked up again only when the name changes.
const std::string& quote_file() {
  if (!g_file_known || g_file_of != quote_name) {
    g_file_of = quote_name;
    g_file = absolute_file(g_file_of);
    g_file_known = true;
  }
  return g_file;
}

// Each missing directory of `dir` made, private to the user as state directories are.
bool make_directories(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), kStateDirMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool write_solve_file(const std::string& text) {
  std::string path = solve_file_path();
  if (path.empty()) return false;
  SafeFile file;
  // The directories are made when the file cannot be: the first time, or after a removal.
  if (!file.create(path, true) &&
      !(make_directories(path.substr(0, path.rfind('/'))) && file.create(path, true)))
    return false;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  return file.commit(bytes) == SafeFile::Result::kDone;
}

[[noreturn]] void refuse(const std::string& message) {
  pc::dos_write_stderr(message);
  pc::dos_exit(1);
}

// The solve file's text; ends the run when there is none or it cannot be read.
std::string read_solve_file(const std::string& path) {
  if (path.empty()) refuse(kNoSolve);
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) refuse(kNoSolve);
  auto cannot_read = [&](int error) {
    refuse("Cannot resume: the solve file " + path + " cannot be read (" + std::strerror(error) +
           ").\n");
  };
  if (fd < 0) cannot_read(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    cannot_read(error);
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      close(fd);
      cannot_read(error);
    }
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    if (text.size() > kReadLimit) break;
  }
  close(fd);
  return text;
}

// The loaded solve in the puzzle state: the quote as typed, its name and description. The
// assignments wait for the solving screen.
void take_up(const SolveRecord& r) {
  clear_quote_rows();
  for (int i = 0; i < kQuoteLines; ++i) {
    std::memcpy(quote[i], r.rows[static_cast<std::size_t>(i)].data(), kRowTerminator);
    for (int k = kRowTerminator - 1; k >= kFirstCell; --k) {
      if (quote[i][k] != ' ') {
        len[i] = std::max(len[i], k);
        break;
      }
    }
  }
  std::memset(desc, 0, sizeof desc);
  std::memcpy(desc, r.desc.data(), r.desc.size());
  std::memset(quote_name, 0, sizeof quote_name);
  std::memcpy(quote_name, r.name.data(), r.name.size());
  remember_loaded_file(quote_name, r.file);
  g_file_of = quote_name;
  g_file = r.file;
  g_file_known = true;
}

}  // namespace

namespace assist_detail {
void reset_resume() {
  g_resume_requested = false;
  g_pending.reset();
  g_written.clear();
  g_file_of.clear();
  g_file.clear();
  g_file_known = false;
  g_cursor = 0;
}
}  // namespace assist_detail

void note_assist_argument(const char* arg) {
  if (std::strcmp(arg, "/A") == 0) assist_mode = true;
  if (std::strcmp(arg, "/R") == 0) {
    assist_mode = true;
    g_resume_requested = true;
  }
}

std::string solve_file_path() {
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
  return base + "/korvanex/solve";
}

void resume_or_exit() {
  if (!g_resume_requested) return;
  const std::string path = solve_file_path();
  const std::string text = read_solve_file(path);
  int line = 0;
  auto record = decode_solve(text, &line);
  if (!record)
    refuse("Cannot resume: the solve file " + path + " is damaged (line " + std::to_string(line) +
           "); it is left as it is.\n");
  take_up(*record);
  g_pending = std::move(record);
  g_written = text;  // the file holds this solve already
}

bool resume_pending() { return g_pending.has_value(); }

SolveRecord current_solve(int cursor) {
  SolveRecord r;
  r.name = quote_name;
  r.file = quote_file();
  r.desc = std::string(desc, strnlen(desc, sizeof desc));
  char rows[kQuoteRows][kRowSize];
  typed_quote(rows);
  for (int i = 0; i < kQuoteLines; ++i)
    r.rows[static_cast<std::size_t>(i)].assign(rows[i], kRowTerminator);
  r.letters = current_assignments();
  r.cursor = cursor;
  return r;
}

bool save_solve(int cursor) {
  std::string text = encode_solve(current_solve(cursor));
  if (text == g_written) return true;
  g_written.clear();
  if (!write_solve_file(text)) return false;
  g_written = std::move(text);
  return true;
}

std::optional<int> take_up_assignments() {
  if (!g_pending) {
    g_file_known = false;  // a new solve: its quote's file is looked up again
    return std::nullopt;
  }
  set_assignments(g_pending->letters);
  int cursor = g_pending->cursor;
  g_pending.reset();
  return cursor;
}

void forget_quote_file() { g_file_known = false; }

void save_solve_when_waiting(int cursor) {
  g_cursor = cursor;
  pc::before_next_wait([] { save_solve(g_cursor); });
}
