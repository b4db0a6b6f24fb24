// Keeping the solve in progress in its solve file, and taking it up again with /R. The file is
// written off the key path, after the screen is shown: once keys stop for a moment, and two
// seconds after a change at the latest whatever keys come, at most about twice a second, and at
// once when the solving screen closes or the run ends. A run holds the solve file it keeps; a
// solve that another run holds is kept in a new file beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "puzzle/assist_mode.h"
#include "quotefile/source.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kNoSolve = "No solve to resume.\n";
constexpr pc::Nanos kQuietMoment = 300ms;   // no key for this long: the person paused
constexpr pc::Nanos kLongestDelay = 2s;     // a change waits no longer, whatever keys come
constexpr pc::Nanos kWriteSpacing = 500ms;  // between the starts of two writes
constexpr int kNoticeRow = 15, kNoticeCol = 6, kNoticeWidth = 68;
constexpr int kNoticeColour = 0x4F;  // bright white on red

std::string absolute_file(const std::string& name) {
  if (name == kBlankQuoteName) return "";
  std::string path = path_to_save(name.c_str());
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "";
  if (path.front() == '/') return path;
  std::error_code error;
  const std::string cwd = std::filesystem::current_path(error).string();
  if (error || cwd.empty()) return "";
  return cwd + (cwd == "/" ? "" : "/") + path;
}

pc::Nanos now() { return pc::attached_console().now(); }

// A time that has come; a clock that went back (at midnight) counts as having passed it.
bool reached(pc::Nanos at, pc::Nanos time, pc::Nanos longest) {
  return at >= time || at + longest < time;
}

[[noreturn]] void refuse(const std::string& message) {
  pc::dos_write_stderr(message);
  pc::dos_exit(1);
}

}  // namespace

const std::string& AssistMode::quote_file() {
  State& s = state_;
  if (!s.file_known || s.file_of != quote_name) {
    s.file_of = quote_name;
    s.file = absolute_file(s.file_of);
    s.file_known = true;
  }
  return s.file;
}

Assignments AssistMode::kept_letters() const {
  return state_.covered ? state_.letters_at_wait : the_puzzle.assignments();
}

// What a solve file holds, the history by its length (a step comes only with a change of the
// letters): cheap enough to compare after every key.
std::string AssistMode::fingerprint() {
  if (state_.covered_solve) return state_.covered_fingerprint;
  std::string f;
  for (const std::string& row : the_puzzle.typed_rows()) f += row;
  const Assignments letters = kept_letters();
  f.append(letters.begin(), letters.end());
  f += static_cast<char>('a' + state_.cursor);
  f += std::to_string(history_size());
  f += workbench::encode_absent(state_.absent) + workbench::encode_tentative(state_.tentative);
  f += '\0';
  f += quote_name;
  f += '\0';
  f.append(desc, strnlen(desc, sizeof desc));
  return f;
}

// The solve in progress as a record, with the recent part of its history.
SolveRecord AssistMode::current_solve() {
  if (state_.covered_solve) return *state_.covered_solve;
  SolveRecord r;
  // A quote loaded from another folder (/Q=sub/A) is kept by its plain name; its file, kept
  // beside it, tells F7 where it lives.
  std::string_view name = quote_name;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos && slash + 1 < name.size())
    name.remove_prefix(slash + 1);
  r.name = name;
  r.file = quote_file();
  r.desc = std::string(desc, strnlen(desc, sizeof desc));
  r.rows = the_puzzle.typed_rows();
  r.letters = kept_letters();
  r.cursor = state_.cursor;
  r.history = the_puzzle.recent_history(kSolveHistoryLimit);
  r.absent = state_.absent;
  r.tentative = state_.tentative;
  fill_puzzle_record(r);
  return r;
}

void AssistMode::close_store_notice() {
  if (state_.store_notice == nullptr) return;
  wn_close(state_.store_notice);
  state_.store_notice = nullptr;
}

void AssistMode::show_store_notice(const StoreProblem& problem) {
  close_store_notice();
  std::vector<std::string> forms;
  if (problem.written) {
    const std::string lead = " Solve written, but it may not survive a power loss";
    if (!problem.reason.empty()) forms.push_back(lead + " (" + problem.reason + ").");
    forms.push_back(lead + ".");
  } else {
    const std::string lead = " Solve not kept: ";
    forms.push_back(lead + problem.text() + ".");
    if (!problem.reason.empty()) forms.push_back(lead + problem.reason + ".");
    forms.push_back(" Solve not kept.");
  }
  const std::string line = fitting_notice(forms, kNoticeWidth);
  state_.store_notice =
      wn_open(kNoFramePage, kNoticeRow, kNoticeCol, kNoticeWidth, 1, kNoticeColour, kNoticeColour);
  wn_sync(state_.store_notice, 0);  // the cursor stays with the tally box
  wn_puts(state_.store_notice, 0, 0, line.c_str());
  state_.store_notice_until = pc::tick_count() + kNoticeTicks;
}

// Writes the solve in progress; the first failure since a success shows the notice where it may
// be shown (true then). The file is the one this run keeps while the cipher text stays; a new
// solve, or one whose cipher text F10 changed, goes to its quote's own file, or beside it when
// another run holds that (or held the solve taken up).
bool AssistMode::write_now(const std::string& kept, bool may_show) {
  State& s = state_;
  const SolveRecord r = current_solve();
  s.last_write = now();
  std::optional<StoreProblem> problem = open_solve_store();
  std::string name = s.kept_name;
  SolveLock lock;  // of a file this run does not keep yet
  bool elsewhere = false;
  const std::string own = solve_name_for(r.rows);
  if (!problem && (name.empty() || !is_solve_of(name, own))) {
    name.clear();
    if (!s.apart && lock.take(own) != SolveLock::Result::kHeldElsewhere) {
      name = own;
    } else if (auto beside = lock.take_new_beside(own)) {
      name = *beside;
      elsewhere = true;
    } else {
      problem = StoreProblem{"no new solve file can be had", "", false};
    }
  }
  if (!problem) problem = write_kept_solve(name, r);
  bool shown = false;
  if (!problem || problem->written) {
    if (!s.kept_name.empty() && s.kept_name != name) remove_kept_solve(s.kept_name);
    if (!lock.name().empty()) s.lock = std::move(lock);
    s.kept = kept;
    s.kept_name = name;
    if (elsewhere && !s.apart_told && may_show) {
      show_hint_notice(kOpenElsewhereNotice);
      shown = true;
    }
    s.apart_told = s.apart_told || elsewhere;
    if (!problem) {
      s.failure_shown = false;
      return shown;
    }
  }
  if (s.failure_shown || !may_show) return shown;
  s.failure_shown = true;
  show_store_notice(*problem);
  return true;
}

// Whether the solve file this run keeps holds anything but `r` (another program may have
// changed or removed it).
bool AssistMode::file_differs(const SolveRecord& r) {
  KeptSolve why;
  auto on_disk = read_kept_solve(state_.kept_name, why);
  return !on_disk || encode_solve(*on_disk) != encode_solve(r);
}

// When a change seen at `at` is to be written.
pc::Nanos AssistMode::write_due(pc::Nanos at) const {
  const State& s = state_;
  const pc::Nanos latest = *s.changed_since + kLongestDelay;
  pc::Nanos due = reached(at, latest, kLongestDelay) ? at : std::min(at + kQuietMoment, latest);
  if (s.last_write && !reached(at, *s.last_write + kWriteSpacing, kWriteSpacing))
    due = std::max(due, *s.last_write + kWriteSpacing);
  return due;
}

// A new solve is kept from its first assignment: a quote only looked at replaces no solve of
// the same cipher text that is kept already.
bool AssistMode::worth_keeping() const {
  if (!state_.kept_name.empty() || history_size() > 0) return true;
  const Assignments letters = kept_letters();
  return std::any_of(letters.begin(), letters.end(), [](char c) { return c != ' '; });
}

// Asks for the next idle moment when something waits for one: a write, the notice's end.
void AssistMode::arm() {
  std::optional<pc::Nanos> at = state_.write_due;
  if (state_.store_notice != nullptr) {
    const pc::Nanos notice_end = pc::start_of_tick(state_.store_notice_until);
    if (!at || notice_end < *at) at = notice_end;
  }
  bool (*task)() = [] { return the_assist_mode().on_idle(); };
  pc::before_next_wait(at ? task : nullptr, at);
}

bool AssistMode::on_idle() {
  State& s = state_;
  const pc::Nanos at = now();
  bool shown = false;
  if (s.store_notice != nullptr && pc::tick_count() >= s.store_notice_until) {
    close_store_notice();
    shown = true;
  }
  if (s.write_due && reached(at, *s.write_due, kLongestDelay)) {
    // A failure is tried again after the next key, not by a timer.
    s.write_due.reset();
    s.changed_since.reset();
    std::string kept = fingerprint();
    if (pending(kept)) shown = write_now(kept) || shown;
  }
  arm();
  return shown;
}

// The loaded solve in the puzzle state: the quote as typed, its name and description. The
// assignments wait for the solving screen.
void AssistMode::take_up(const SolveRecord& r) {
  the_puzzle.take_typed_rows(r.rows);
  the_puzzle.set_description(r.desc);
  the_puzzle.set_name(r.name);
  remember_kept_file(quote_name, r.file);
  state_.file_of = quote_name;
  state_.file = r.file;
  state_.file_known = true;
}

void AssistMode::note_argument(const char* arg) {
  if (std::strcmp(arg, "/A") == 0) assist_mode = true;
  if (std::strcmp(arg, "/R") == 0) {
    assist_mode = true;
    state_.resume_requested = true;
    state_.resume_number = 1;
  }
  if (std::strncmp(arg, "/R=", 3) == 0) {
    auto number = solve_number(arg + 3);
    if (!number) return;  // not a number: ignored, as other unknown arguments are
    assist_mode = true;
    state_.resume_requested = true;
    state_.resume_number = *number;
  }
}

void AssistMode::resume_or_exit() {
  const int number = state_.resume_number;
  if (!state_.resume_requested) return;
  if (solves_dir().empty()) refuse(kNoSolve);
  if (auto problem = open_solve_store())
    refuse("Cannot resume: " + problem->text() + " (" + state_dir() + ").\n");
  int count = 0;
  std::optional<KeptSolve> k = kept_solve(number, count);
  if (!k && count == 0) refuse(kNoSolve);
  if (!k)
    refuse("No solve numbered " + std::to_string(number) + " (korvanex --solves lists them).\n");
  // Held before it is read: a run that has it open keeps it, and one that ends meanwhile has
  // written its last change by the time this one reads.
  state_.apart = state_.lock.take(k->name) == SolveLock::Result::kHeldElsewhere;
  KeptSolve read = *k;
  std::optional<SolveRecord> record;
  if (k->state == KeptSolve::State::kGood) record = read_kept_solve(k->name, read);
  if (!record && read.state == KeptSolve::State::kDamaged)
    refuse("Cannot resume: the solve file " + read.path + " is damaged (line " +
           std::to_string(read.bad_line) + "); it is left as it is.\n");
  if (!record)
    refuse("Cannot resume: " + read.refusal + " (" + read.path + "); it is left as it is.\n");
  take_up(*record);
  state_.pending = std::move(record);
  // Open in another run: this one keeps its changes in a new file, and the other's stays its.
  state_.kept_name = state_.apart ? "" : k->name;
}

// At the start of a solve: the assignments, history and cursor of a pending resume put in place
// (the quote is not redrawn); nothing when there is none.
std::optional<int> AssistMode::take_up_assignments() {
  State& s = state_;
  s.solving = true;
  s.last_write.reset();
  s.changed_since.reset();
  s.write_due.reset();
  pc::before_signal_end([] { the_assist_mode().keep_solve_now(); });
  std::optional<SolveRecord> record = std::move(s.pending);
  s.pending.reset();
  s.absent = record ? record->absent : workbench::AbsentPartners{};
  s.tentative = record ? record->tentative : workbench::TentativeMarks{};
  open_puzzle(record ? &*record : nullptr);
  if (!record) {
    s.file_known = false;  // a new solve: its quote's file is looked up again
    s.kept_name.clear();
    s.kept.clear();
    s.lock.release();
    s.apart = s.apart_told = false;
    return std::nullopt;
  }
  the_puzzle.set_assignments(record->letters);
  the_puzzle.restore_history(record->history);
  keep_pencil_work();  // a file written by hand may hold partners or marks that do not agree
  s.cursor = record->cursor;
  s.kept = fingerprint();  // as its file holds it: nothing to write until it changes
  return record->cursor;
}

// Once the screen has been shown: the solve file written if the solve has changed and no key
// comes for a moment, or none has stopped coming for two seconds; at most about twice a second.
// The first failure since the last success shows a notice for about two seconds; the write is
// tried again after the next key.
void AssistMode::save_solve_when_waiting(int cursor) {
  State& s = state_;
  s.cursor = cursor;
  s.letters_at_wait = the_puzzle.assignments();
  const pc::Nanos at = now();
  if (pending(fingerprint())) {
    if (!s.changed_since) s.changed_since = at;
    s.write_due = write_due(at);
  } else {
    s.changed_since.reset();
    s.write_due.reset();
  }
  arm();
}

void AssistMode::keep_solve_now() noexcept {
  if (!state_.solving) return;
  try {
    // What differs from the file is written, whatever this run believes the file holds.
    std::string kept = fingerprint();
    if (pending(kept) ||
        (!state_.kept_name.empty() && worth_keeping() && file_differs(current_solve())))
      write_now(kept, false);
  } catch (...) {
    // Out of memory while the run ends: the file keeps what it last held.
  }
}

// Leaving the solving screen: the solve kept, the notice closed.
void AssistMode::end_solve_keeping() {
  keep_solve_now();
  close_store_notice();
  take_cover(false);
  state_.solving = false;
  state_.write_due.reset();
  state_.changed_since.reset();
  state_.lock.release();
  state_.apart = state_.apart_told = false;
  pc::before_next_wait(nullptr);
  pc::before_signal_end(nullptr);
}

// While a window covers the quote, the solve as it was when the window came is what is kept.
void AssistMode::take_cover(bool begins) {
  State& s = state_;
  if (begins == s.covered) return;
  s.covered = begins;
  s.covered_solve.reset();
  if (!begins) return;
  SolveRecord r = current_solve();
  s.covered_fingerprint = fingerprint();
  s.covered_solve = std::move(r);
}
