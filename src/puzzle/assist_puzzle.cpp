// Puzzles the program makes for the person to solve: a new one (/N, keyed with /N=K1 to /N=K4,
// a Patristocrat with /N=P), the puzzle of a day (/D, /D=DATE) and a shared one (/P=ID), each
// started on the solving screen. Its answer is known, so the hint line tells when the letters
// solve it and how long that took; nothing ever tells which letter is wrong.
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

#include "pc/platform.h"
#include "puzzle/assist_mode.h"
#include "puzzle/puzzle.h"

namespace pm = puzzlemaker;

namespace {

constexpr const char* kQuotesVariable = "KORVANEX_QUOTES";
constexpr const char* kAllAssigned = "Every letter is assigned.";
constexpr const char* kNotAllRight = "Every letter is assigned, but not all are right.";

[[noreturn]] void refuse(const std::string& message) {
  pc::dos_write_stderr("korvanex: " + message + "\n");
  pc::dos_exit(1);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::optional<std::filesystem::path> user_collection() {
  const char* named = std::getenv(kQuotesVariable);
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::filesystem::path(named);
}

pm::Date today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A new puzzle is not to be guessed from the time it was asked for.
std::uint64_t random_seed() {
  std::random_device device;
  return static_cast<std::uint64_t>(device()) << 32 | device();
}

// The page has no word list: a keyed puzzle's keywords come from the collection's own words, one
// a line, in lower case.
std::string collection_words(const std::vector<std::filesystem::path>& files) {
  std::string words, word;
  auto end_word = [&] {
    if (!word.empty()) words += word + '\n';
    word.clear();
  };
  for (const std::filesystem::path& file : files)
    pm::for_each_entry(file, [&](std::string_view entry) {
      for (char c : entry) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z')
          word += c;
        else
          end_word();
      }
      end_word();
    });
  return words;
}

std::string description(const pm::MadePuzzle& made, bool shared) {
  if (made.day) return "Puzzle of the day, " + pm::date_text(*made.day);
  std::string text = shared ? "Shared puzzle" : "New puzzle";
  if (made.kind == pm::Kind::kPatristocrat) return text + ", Patristocrat";
  if (made.kind != pm::Kind::kAristocrat) text += ", " + std::string(pm::kind_name(made.kind));
  return text;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(pc::attached_console().now())
      .count();
}

bool every_tallied_letter_assigned() {
  if (!the_puzzle.any_tallied()) return false;
  for (int n = 0; n < kLetterCount; ++n)
    if (abcs[n] > 0 && abc[n] == cryptoquote::kNone) return false;
  return true;
}

// What the hint line says once the puzzle is solved: the time, and a keyed puzzle's keywords.
std::string solved_text(const pm::MadePuzzle& made, std::int64_t ms) {
  std::string text = "Solved in " + pm::clock_text(ms) + ".";
  const pm::Key& key = made.key;
  if (!key.keyword2.empty())
    text += " Keywords: " + upper(key.keyword1) + ", " + upper(key.keyword2) + ".";
  else if (!key.keyword1.empty())
    text += " Keyword: " + upper(key.keyword1) + ".";
  return text;
}

}  // namespace

// The word list a keyed puzzle's keywords are drawn from: the first the pattern words were given,
// else the system's.
std::string AssistMode::keyword_list() const {
  return state_.word_lists.empty() ? std::string(words::kDefaultPath) : state_.word_lists.front();
}

void AssistMode::note_puzzle_argument(const char* arg, const char* typed) {
  PuzzleRequest& r = state_.request;
  auto refused = [&] { r.refused = typed; };
  if (std::strcmp(arg, "/N") == 0 || std::strncmp(arg, "/N=", 3) == 0) {
    const std::optional<pm::Kind> kind = pm::kind_from_name(arg[2] ? arg + 3 : "");
    if (!kind || (arg[2] && !arg[3])) return refused();
    r = PuzzleRequest{};
    r.what = PuzzleRequest::What::kNew;
    r.kind = *kind;
  } else if (std::strcmp(arg, "/D") == 0 || std::strncmp(arg, "/D=", 3) == 0) {
    const std::optional<pm::Date> day = arg[2] ? pm::parse_date(arg + 3) : std::nullopt;
    if (arg[2] && !day) return refused();
    r = PuzzleRequest{};
    r.what = PuzzleRequest::What::kDay;
    r.day = day;
  } else if (std::strncmp(arg, "/P=", 3) == 0) {
    r = PuzzleRequest{};
    r.what = PuzzleRequest::What::kShared;
    r.id = typed + 3;
  } else {
    return;
  }
  assist_mode = true;
}

void AssistMode::start_puzzle_or_exit() {
  using What = PuzzleRequest::What;
  const PuzzleRequest request = state_.request;
  if (!request.refused.empty()) {
    const std::string& arg = request.refused;
    if (arg[1] == 'N' || arg[1] == 'n')
      refuse(arg + " names no kind of puzzle: /N, /N=K1 to /N=K4, or /N=P");
    refuse(arg + " names no day: /D=YYYY-MM-DD");
  }
  if (request.what == What::kNone || state_.resume_requested) return;

  pm::MadePuzzle made;
  if (request.what == What::kShared) {
    std::optional<pm::MadePuzzle> shared = pm::decode(request.id);
    if (!shared) refuse("/P=" + request.id + " is not the id of a puzzle");
    made = *shared;
  } else {
    const std::optional<std::filesystem::path> user = user_collection();
    const std::vector<std::filesystem::path> files =
        pm::collection_files(user, state_.fortune_folder);
    const bool page = pc::edition() == pc::Edition::kWebPage;
    if (files.empty() && !user && page)
      refuse("the page could not load its collection of quotations to make a puzzle from");
    if (files.empty() && !user)
      refuse("no fortune files in " + state_.fortune_folder +
             " to make a puzzle from: apt install fortunes-min (or name a collection of your own "
             "in " +
             kQuotesVariable + ")");
    const bool keyed =
        request.kind != pm::Kind::kAristocrat && request.kind != pm::Kind::kPatristocrat;
    std::istringstream page_words(page && keyed ? collection_words(files) : "");
    const pm::Made made_or_not =
        request.what == What::kDay ? pm::make_day_puzzle(files, request.day.value_or(today()))
        : page ? pm::make_puzzle(files, request.kind, random_seed(), &page_words)
               : pm::make_puzzle(files, request.kind, random_seed(), keyword_list());
    if (const auto* error = std::get_if<pm::MakeError>(&made_or_not)) {
      if (*error == pm::MakeError::kNoKeyword)
        refuse("a keyed puzzle draws its keywords from a word list, and there is none at " +
               keyword_list() + ": apt install wamerican");
      if (user)
        refuse(std::string(kQuotesVariable) + " (" + user->string() +
               ") holds no quotation that makes a puzzle: a fortune file's entries, each with "
               "40 letters or more and a last line \"-- Author\", that fit the quote window");
      refuse("no quotation in the fortune files of " + state_.fortune_folder +
             " makes a puzzle: apt install fortunes-min");
    }
    made = std::get<pm::MadePuzzle>(made_or_not);
  }

  pm::put_into(made, the_puzzle);
  the_puzzle.set_name(kBlankQuoteName);
  the_puzzle.set_description(description(made, request.what == What::kShared));
  state_.made = made;
  state_.made_pending = true;

  // The same day's puzzle, or a shared one, started again goes on where it was left: its solve
  // file held, then read, as a resume's is.
  if (request.what == What::kNew || solves_dir().empty() || open_solve_store()) return;
  const std::string name = solve_name_for(the_puzzle.typed_rows());
  const bool apart = state_.lock.take(name) == SolveLock::Result::kHeldElsewhere;
  KeptSolve read;
  std::optional<SolveRecord> record = read_kept_solve(name, read);
  if (!record || pm::decode(record->puzzle) != made) {
    state_.lock.release();
    return;
  }
  take_up(*record);
  state_.pending = std::move(record);
  state_.apart = apart;
  state_.kept_name = apart ? "" : name;
  state_.made_pending = false;
}

// The solving screen opens on a made puzzle, a solve taken up, or a typed quote.
void AssistMode::open_puzzle(const SolveRecord* taken) {
  State& s = state_;
  s.solved = false;
  s.clock = pm::SolveClock(0);
  if (taken) {
    s.made = taken->puzzle.empty() ? std::nullopt : pm::decode(taken->puzzle);
    s.clock = pm::SolveClock(taken->clock_ms);
    s.solved = s.made && taken->solved;
  } else if (!s.made_pending) {
    s.made.reset();
  }
  s.made_pending = false;
  s.solved_shown = false;
  s.all_assigned = false;
  s.letters_watched.fill('\0');  // decided afresh at the first wait
  if (s.made && !s.solved) s.clock.open(now_ms());
}

// After F10 a made puzzle whose cipher text was changed is a typed quote.
void AssistMode::puzzle_edited() {
  if (!state_.made) return;
  cryptoquote::Puzzle made;
  pm::put_into(*state_.made, made);
  if (the_puzzle.typed_rows() == made.typed_rows()) return;
  state_.made.reset();
  state_.solved = false;
  state_.solved_shown = false;
}

void AssistMode::puzzle_key() {
  if (state_.made && !state_.solved) state_.clock.key(now_ms());
}

void AssistMode::close_puzzle() {
  if (state_.made && !state_.solved) state_.clock.close(now_ms());
}

// What a solve file keeps of a made puzzle.
void AssistMode::fill_puzzle_record(SolveRecord& r) const {
  if (!state_.made) return;
  r.puzzle = pm::encode(*state_.made);
  r.clock_ms = state_.clock.active_ms();
  r.solved = state_.solved;
}

// Decided when the letters have changed since the last wait: a made puzzle solved (the time it
// took, with one bell the first time), or every letter assigned but not all rightly, or, for a
// typed quote, every letter assigned; each told once as the letters come to it.
void AssistMode::watch_letters() {
  State& s = state_;
  const Assignments letters = the_puzzle.assignments();
  if (letters == s.letters_watched) return;
  const bool first = s.letters_watched[0] == '\0';
  s.letters_watched = letters;
  const bool full = every_tallied_letter_assigned();
  const bool was_full = s.all_assigned;
  s.all_assigned = full;
  if (s.made && full && pm::solved_by(*s.made, letters)) {
    if (!s.solved) {
      s.clock.key(now_ms());
      s.solved = true;
      if (!first) pc::sound_bell();
    }
    show_solved_line();
    return;
  }
  if (s.solved_shown) {
    s.solved_shown = false;
    put_back_hint_line();
  }
  if (first || !full || was_full) return;
  show_hint_notice(std::string(" ") + (s.made ? kNotAllRight : kAllAssigned));
}

// The solved puzzle's line.
std::string AssistMode::solved_line() const {
  if (!state_.made) return "";
  std::string line = " ";  // appended, not " " + text: g++ 12 at -O3 warns of a false overlap
  line += solved_text(*state_.made, state_.clock.active_ms());
  return line;
}

void AssistMode::show_solved_line() {
  state_.move_notice = false;
  state_.solved_shown = true;
  put_back_hint_line();
}

// The hint line without a notice: the solved puzzle's line, or the plain hint; as wide as what
// was there, so nothing of it stays.
void AssistMode::put_back_hint_line() {
  State& s = state_;
  std::string line = s.solved_shown ? solved_line() : std::string(kSolveHint);
  const std::size_t width = std::max({line.size(), std::strlen(kSolveHint), s.move_notice_width});
  line.resize(width, ' ');
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, line.c_str());
  s.move_notice_width = width;
}

// F10's editor writes its own hint over the plain hint's width only: a longer line goes first,
// and a solved puzzle's comes back after.
void AssistMode::cover_hint_line(bool begins) {
  State& s = state_;
  if (begins && (s.move_notice || s.solved_shown) &&
      s.move_notice_width > std::strlen(kSolveHint)) {
    s.move_notice = false;
    const bool solved_shown = s.solved_shown;
    s.solved_shown = false;
    put_back_hint_line();
    s.solved_shown = solved_shown;
  } else if (!begins && s.solved_shown) {
    put_back_hint_line();
  }
}
