// Keeping the solve in progress in its solve file, and taking it up again with /R. The file is
// written off the key path: once keys stop for a moment (or have kept coming for a while), at
// most twice a second, and at once when the solving screen closes or the run ends.
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "puzzle/assist.h"
#include "quotefile/source.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kNoSolve = "No solve to resume.\n";
constexpr pc::Nanos kQuietMoment = 300ms;   // no key for this long: the person paused
constexpr pc::Nanos kLongestDelay = 2s;     // a change waits no longer, whatever keys come
constexpr pc::Nanos kWriteSpacing = 500ms;  // between the starts of two writes
constexpr pc::Nanos kNoticeTime = 2s;
constexpr int kNoticeRow = 15, kNoticeCol = 6, kNoticeWidth = 68;
constexpr int kNoticeColour = 0x4F;  // bright white on red

bool g_resume_requested = false;
int g_resume_number = 1;  // as --solves numbers them, the newest 1
std::optional<SolveRecord> g_pending;

// The quote's file, looked up again only when the name changes.
std::string g_file_of;
std::string g_file;
bool g_file_known = false;

// The solve in progress while the solving screen is open.
bool g_solving = false;
int g_cursor = 0;
// What the file holds, as a fingerprint of the solve, and where; empty when nothing is kept yet.
std::string g_kept;
std::string g_kept_path;
std::optional<pc::Nanos> g_last_write;
std::optional<pc::Nanos> g_changed_since;  // the oldest change the file does not hold yet
std::optional<pc::Nanos> g_write_due;      // when that change is to be written, if no key comes
bool g_failure_shown = false;              // since the last write that succeeded
// While a window covers the quote (F1, F7's description, F10's editor) the assignments may be
// undone for the while; what is kept then are those of the last key wait.
bool g_covered = false;
Assignments g_letters_at_wait{};
WINDOWPTR g_notice = nullptr;
pc::Nanos g_notice_until{};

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

const std::string& quote_file() {
  if (!g_file_known || g_file_of != quote_name) {
    g_file_of = quote_name;
    g_file = absolute_file(g_file_of);
    g_file_known = true;
  }
  return g_file;
}

Assignments kept_letters() { return g_covered ? g_letters_at_wait : current_assignments(); }

std::array<std::string, kQuoteLines> typed_rows() {
  char rows[kQuoteRows][kRowSize];
  typed_quote(rows);
  std::array<std::string, kQuoteLines> out;
  for (int i = 0; i < kQuoteLines; ++i)
    out[static_cast<std::size_t>(i)].assign(rows[i], kRowTerminator);
  return out;
}

// What a solve file holds, the history by its length (a step comes only with a change of the
// letters): cheap enough to compare after every key.
std::string fingerprint() {
  std::string f;
  for (const std::string& row : typed_rows()) f += row;
  const Assignments letters = kept_letters();
  f.append(letters.begin(), letters.end());
  f += static_cast<char>('a' + g_cursor);
  f += std::to_string(history_size());
  f += '\0';
  f += quote_name;
  f += '\0';
  f.append(desc, strnlen(desc, sizeof desc));
  return f;
}

pc::Nanos now() { return pc::attached_console().now(); }

void close_notice() {
  if (g_notice == nullptr) return;
  wn_close(g_notice);
  g_notice = nullptr;
}

void show_notice(const std::string& problem) {
  close_notice();
  std::string line = " Solve not kept: " + problem + ".";
  g_notice =
      wn_open(kNoFramePage, kNoticeRow, kNoticeCol, kNoticeWidth, 1, kNoticeColour, kNoticeColour);
  wn_sync(g_notice, 0);  // the cursor stays with the tally box
  wn_puts(g_notice, 0, 0, line.c_str());
  g_notice_until = now() + kNoticeTime;
}

// Writes the solve in progress; the first failure since a success shows the notice where it may
// be shown (true then).
bool write_now(const std::string& kept, bool may_show = true) {
  SolveRecord r = current_solve(g_cursor);
  const std::string path = solve_path_for(r.rows);
  auto problem = write_kept_solve(path, encode_solve(r));
  g_last_write = now();
  if (!problem) {
    // After F10 the cipher text, and so the file's name, may have changed: the solve moves.
    if (!g_kept_path.empty() && g_kept_path != path) pc::remove_file(g_kept_path);
    g_kept = kept;
    g_kept_path = path;
    g_failure_shown = false;
    return false;
  }
  if (g_failure_shown || !may_show) return false;
  g_failure_shown = true;
  show_notice(*problem);
  return true;
}

// A time that has come; a clock that went back (at midnight) counts as having passed it.
bool reached(pc::Nanos at, pc::Nanos time, pc::Nanos longest) {
  return at >= time || at + longest < time;
}

// When a change seen at `at` is to be written.
pc::Nanos write_due(pc::Nanos at) {
  pc::Nanos due =
      reached(at, *g_changed_since + kLongestDelay, kLongestDelay) ? at : at + kQuietMoment;
  if (g_last_write && !reached(at, *g_last_write + kWriteSpacing, kWriteSpacing))
    due = std::max(due, *g_last_write + kWriteSpacing);
  return due;
}

// A new solve is kept from its first assignment: a quote only looked at replaces no solve of
// the same cipher text that is kept already.
bool worth_keeping() {
  if (!g_kept_path.empty() || history_size() > 0) return true;
  const Assignments letters = kept_letters();
  return std::any_of(letters.begin(), letters.end(), [](char c) { return c != ' '; });
}

bool pending(const std::string& kept) { return kept != g_kept && worth_keeping(); }

bool on_idle();

// Asks for the next idle moment when something waits for one: a write, the notice's end.
void arm() {
  std::optional<pc::Nanos> at = g_write_due;
  if (g_notice != nullptr && (!at || g_notice_until < *at)) at = g_notice_until;
  if (at) pc::before_next_wait(on_idle, at);
}

bool on_idle() {
  const pc::Nanos at = now();
  bool shown = false;
  if (g_notice != nullptr && reached(at, g_notice_until, kNoticeTime)) {
    close_notice();
    shown = true;
  }
  if (g_write_due && reached(at, *g_write_due, kLongestDelay)) {
    // A failure is tried again after the next key, not by a timer.
    g_write_due.reset();
    g_changed_since.reset();
    std::string kept = fingerprint();
    if (pending(kept)) shown = write_now(kept) || shown;
  }
  arm();
  return shown;
}

[[noreturn]] void refuse(const std::string& message) {
  pc::dos_write_stderr(message);
  pc::dos_exit(1);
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
void reset_store();

void reset_resume() {
  g_resume_requested = false;
  g_resume_number = 1;
  g_pending.reset();
  g_file_of.clear();
  g_file.clear();
  g_file_known = false;
  g_solving = false;
  g_cursor = 0;
  g_kept.clear();
  g_kept_path.clear();
  g_last_write.reset();
  g_changed_since.reset();
  g_write_due.reset();
  g_failure_shown = false;
  g_notice = nullptr;
  g_covered = false;
  reset_store();
}
}  // namespace assist_detail

void note_assist_argument(const char* arg) {
  if (std::strcmp(arg, "/A") == 0) assist_mode = true;
  if (std::strcmp(arg, "/R") == 0) {
    assist_mode = true;
    g_resume_requested = true;
    g_resume_number = 1;
  }
  if (std::strncmp(arg, "/R=", 3) == 0) {
    auto number = solve_number(arg + 3);
    if (!number) return;  // not a number: ignored, as other unknown arguments are
    assist_mode = true;
    g_resume_requested = true;
    g_resume_number = *number;
  }
}

std::optional<int> solve_number(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

void resume_or_exit() {
  if (!g_resume_requested) return;
  if (solves_dir().empty()) refuse(kNoSolve);
  if (auto problem = open_solve_store())
    refuse("Cannot resume: " + *problem + " (" + state_dir() + ").\n");
  std::vector<KeptSolve> kept = kept_solves();
  if (kept.empty()) refuse(kNoSolve);
  if (static_cast<std::size_t>(g_resume_number) > kept.size())
    refuse("No solve numbered " + std::to_string(g_resume_number) +
           " (korvanex --solves lists them).\n");
  const KeptSolve& k = kept[static_cast<std::size_t>(g_resume_number - 1)];
  if (!k.record)
    refuse("Cannot resume: the solve file " + k.path + " is damaged (line " +
           std::to_string(k.bad_line) + "); it is left as it is.\n");
  take_up(*k.record);
  g_pending = k.record;
  g_kept_path = k.path;
}

bool resume_pending() { return g_pending.has_value(); }

SolveRecord current_solve(int cursor) {
  SolveRecord r;
  // A quote loaded from another folder (/Q=sub/A) is kept by its plain name; its file, kept
  // beside it, tells F7 where it lives.
  std::string_view name = quote_name;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos && slash + 1 < name.size())
    name.remove_prefix(slash + 1);
  r.name = name;
  r.file = quote_file();
  r.desc = std::string(desc, strnlen(desc, sizeof desc));
  r.rows = typed_rows();
  r.letters = kept_letters();
  r.cursor = cursor;
  r.history = recent_history(kSolveHistoryLimit);
  return r;
}

std::optional<int> take_up_assignments() {
  g_solving = true;
  g_last_write.reset();
  g_changed_since.reset();
  g_write_due.reset();
  pc::before_signal_end(keep_solve_now);
  std::optional<SolveRecord> record = std::move(g_pending);
  g_pending.reset();
  if (!record) {
    g_file_known = false;  // a new solve: its quote's file is looked up again
    g_kept_path.clear();
    g_kept.clear();
    return std::nullopt;
  }
  set_assignments(record->letters);
  restore_history(record->history);
  g_cursor = record->cursor;
  g_kept = fingerprint();  // as its file holds it: nothing to write until it changes
  return record->cursor;
}

void forget_quote_file() { g_file_known = false; }

void save_solve_when_waiting(int cursor) {
  g_cursor = cursor;
  g_letters_at_wait = current_assignments();
  const pc::Nanos at = now();
  if (pending(fingerprint())) {
    if (!g_changed_since) g_changed_since = at;
    g_write_due = write_due(at);
  } else {
    g_changed_since.reset();
    g_write_due.reset();
  }
  arm();
}

void keep_solve_now() noexcept {
  if (!g_solving) return;
  try {
    std::string kept = fingerprint();
    if (pending(kept)) write_now(kept, false);
  } catch (...) {
    // Out of memory while the run ends: the file keeps what it last held.
  }
}

void solve_covered(bool begins) { g_covered = begins; }

void end_solve_keeping() {
  keep_solve_now();
  close_notice();
  g_solving = false;
  pc::before_signal_end(nullptr);
}
