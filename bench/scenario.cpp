#include "scenario.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "quote.h"

namespace bench {

namespace {

constexpr auto kReadyDeadline = 5s;
constexpr int kHugeReport = 10000;
// Gaps in the output longer than this, between the first byte and the complete screen, are
// animation frames being paced (the program sleeps about 16 ms per frame).
constexpr double kFrameGapMs = 10;
constexpr int kSolveRounds = 4;
constexpr int kPatternRounds = 5;
// The category of input that is expected to show nothing; it is sent but not counted.
constexpr const char* kUnseen = "unseen";
// Debian's three word lists, which the pattern words rank by, or the one list without them.
constexpr const char* kWordLists[] = {"/usr/share/dict/american-english-small",
                                      "/usr/share/dict/american-english",
                                      "/usr/share/dict/american-english-large"};
constexpr const char* kWordList = "/usr/share/dict/words";
constexpr auto kWordListRead = 1500ms;
constexpr int kMostPages = 12;  // F2's pages before the pattern words, at most
// A seventh line for the pattern page's quote: the page is measured on a full quote.
constexpr std::string_view kSeventhLine = "henry david thoreau, walden, or life in the woods.";
// Output after this much silence is the end of a splash pause, not the rest of a frame.
constexpr auto kPauseSilence = 200ms;

bool row_contains(const PtySession& s, int row, std::u32string_view text) {
  for (int col = 0; col + static_cast<int>(text.size()) <= kCols; ++col)
    if (s.text_is(row, col, text)) return true;
  return false;
}

// The entry editor waits for keys: the whole first screen is drawn and the cursor stands on
// line 1, column 1 of the quote window.
bool korvanex_entry_ready(const PtySession& s) {
  return s.text_is(1, 29, U"GLYPHWRIGHT") && s.text_is(20, 64, U"F1=Help") &&
         s.text_is(13, 26, U"Press HOME") && s.cursor() == std::pair{6, 8} && s.cursor_visible();
}

// The solving screen waits for keys: its title and strip are up and the cursor is in the tally.
bool korvanex_solve_ready(const PtySession& s) {
  auto [row, col] = s.cursor();
  return row_contains(s, 4, U"Solve Quote") && s.text_is(23, 27, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ") &&
         row >= 17 && row <= 20 && s.cursor_visible();
}

bool reference_ready(const PtySession& s) {
  return s.text_is(1, 30, U"NEAR-LIMIT REFERENCE") && s.ch(24, 79) == U'▓' &&
         s.text_is(23, 27, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ") && s.cursor() == std::pair{6, 8};
}

bool first_box_in_place(const PtySession& s) {
  return s.text_is(12, 23, U"Presenting") && s.ch(10, 20) == U'╔' && s.ch(14, 37) == U'╝';
}

bool second_box_in_place(const PtySession& s) {
  return s.text_is(9, 45, U"The") && s.text_is(11, 48, U"GLYPHWRIGHT") &&
         s.text_is(14, 51, U"by .. Dorvane") && s.ch(7, 42) == U'╔' && s.ch(17, 73) == U'╝';
}

bool help_first_page(const PtySession& s) { return s.text_is(2, 2, U"Command Line"); }
bool help_second_page(const PtySession& s) { return s.text_is(2, 2, U"KORVANEX.EXE"); }

std::u32string upper_u32(std::string_view text) {
  std::u32string out;
  for (char c : text) out += static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// The cipher letters of the quote in alphabetical order: the tally's order, which the solving
// cursor follows with Down.
std::vector<char> tallied_letters() {
  std::set<char> letters;
  for (auto line : kPlainLines)
    for (char c : cipher_line(line))
      if (c >= 'a' && c <= 'z') letters.insert(c);
  return {letters.begin(), letters.end()};
}

}  // namespace

Bench::Bench(Options options) : options_(std::move(options)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvanex-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a work directory");
  work_dir_ = pattern;
  // The assist mode's solve file goes into the work directory too.
  ::setenv("XDG_STATE_HOME", (work_dir_ + "/state").c_str(), 1);
}

Bench::~Bench() {
  std::error_code ignored;
  std::filesystem::remove_all(work_dir_, ignored);
}

std::unique_ptr<PtySession> Bench::launch(bool is_korvanex, const std::vector<std::string>& args) {
  return std::make_unique<PtySession>(is_korvanex ? options_.korvanex : options_.reference, args,
                                      work_dir_);
}

bool Bench::reach_ready(PtySession& s, bool is_korvanex) {
  auto ready = s.wait_for(
      [&] { return is_korvanex ? korvanex_entry_ready(s) : reference_ready(s); }, kReadyDeadline);
  const char* who = is_korvanex ? "korvanex" : "reference";
  if (!ready || s.chunks().empty()) {
    notes.push_back(std::string(who) + ": no complete first screen within the deadline");
    std::fprintf(stderr, "%s never showed its first screen:\n%s", who, s.screen_text().c_str());
    return false;
  }
  Figures& into = is_korvanex ? korvanex : reference;
  const auto& chunks = s.chunks();
  double gaps = 0;
  int frames = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < chunks.size() && chunks[i].at <= *ready; ++i) {
    bytes += chunks[i].bytes;
    if (i > 0) {
      double gap = ms_between(chunks[i - 1].at, chunks[i].at);
      if (gap >= kFrameGapMs) {
        gaps += gap;
        ++frames;
      }
    }
    if (options_.trace)
      std::fprintf(stderr, "%s start-up: %8.3f ms  %5zu bytes\n", who,
                   ms_between(s.started(), chunks[i].at), chunks[i].bytes);
  }
  const double complete = ms_between(s.started(), *ready);
  into.add("startup.first_byte", ms_between(s.started(), chunks.front().at));
  into.add("startup.complete", complete);
  into.add("startup.animation", gaps);
  into.add("startup.frames", frames);
  into.add("startup.complete_less_animation", complete - gaps);
  into.add("startup.bytes", static_cast<double>(bytes));
  s.drain(50ms);  // nothing more should come; let the program settle in its key wait
  s.forget_chunks();
  return true;
}

void Bench::start_up(bool is_korvanex) {
  auto s = launch(is_korvanex, {});
  if (!reach_ready(*s, is_korvanex)) return;
  finish(*s, is_korvanex ? korvanex : reference, is_korvanex ? "korvanex" : "reference");
}

void Bench::huge_start_up() {
  PtySession s(options_.korvanex, {}, work_dir_, kHugeReport, kHugeReport);
  auto ready = s.wait_for([&] { return korvanex_entry_ready(s); }, kReadyDeadline);
  if (!ready) {
    notes.push_back("korvanex: no first screen in a terminal reporting 10000 x 10000");
    return;
  }
  korvanex.add("huge.complete", ms_between(s.started(), *ready));
  korvanex.add("huge.hwm_kb", static_cast<double>(s.sample().hwm_kb));
  s.send_and_settle(s.key_bytes(VTERM_KEY_ESCAPE), 0ms, 0ms);
  auto status = s.wait_exit(3s);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    notes.push_back("korvanex: did not end with status 0 after Esc (10000 x 10000)");
}

void Bench::finish(PtySession& s, Figures& into, const std::string& who) {
  into.add("memory.hwm_kb", static_cast<double>(s.sample().hwm_kb));
  s.send_and_settle(s.key_bytes(VTERM_KEY_ESCAPE), 0ms, 0ms);
  auto status = s.wait_exit(3s);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    notes.push_back(who + ": did not end with status 0 after Esc");
}

std::vector<ScriptKey> Bench::editor_script(PtySession& s) const {
  std::vector<ScriptKey> keys;
  for (std::size_t i = 0; i < kPlainLines.size(); ++i) {
    if (i > 0) keys.push_back({s.key_bytes(VTERM_KEY_ENTER), "move"});
    for (char c : cipher_line(kPlainLines[i]))
      keys.push_back({s.char_bytes(static_cast<unsigned char>(c)), "type"});
  }
  return keys;
}

// Rounds over every tallied letter: a wrong letter first (the next letter's plain letter, free at
// that moment), then the right one, then Down; F3 undoes all at the end of a round.
std::vector<ScriptKey> Bench::solve_script(PtySession& s) const {
  const std::vector<char> letters = tallied_letters();
  std::vector<ScriptKey> keys;
  for (int round = 0; round < kSolveRounds; ++round) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if (i + 1 < letters.size()) {
        char wrong = decipher(letters[i + 1]);
        keys.push_back({s.char_bytes(static_cast<unsigned char>(wrong)), "assign"});
      }
      keys.push_back({s.char_bytes(static_cast<unsigned char>(decipher(letters[i]))), "assign"});
      keys.push_back({s.key_bytes(VTERM_KEY_DOWN), "move"});
    }
    keys.push_back({"", "check"});
    keys.push_back({s.key_bytes(static_cast<VTermKey>(VTERM_KEY_FUNCTION(3))), "undo"});
  }
  return keys;
}

// The assist mode's own keys over the tallied letters: End, / and a letter, a click on a letter's
// tally entry, and F4's key window opened and closed again.
std::vector<ScriptKey> Bench::assist_keys_script(PtySession& s) const {
  const std::vector<char> letters = tallied_letters();
  const std::size_t count = letters.size();
  std::vector<ScriptKey> keys;
  for (std::size_t i = 0; i < count; ++i) {
    // Each key moves the cursor: End to the next letter, then on to two letters further away.
    const char to = letters[(i + 5) % count];
    const int n = letters[(i + 9) % count] - 'a';
    const int row = 17 + n % 4, col = 9 + 9 * (n / 4) + 1;  // the entry's count, on the screen
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    keys.push_back({s.key_bytes(VTERM_KEY_END), "end"});
    keys.push_back({std::string("/") + to, "goto"});
    keys.push_back({"\x1b[<0;" + at + "M", "click"});
    keys.push_back({"\x1b[<0;" + at + "m", kUnseen});  // the release, as its own report
    keys.push_back({s.key_bytes(static_cast<VTermKey>(VTERM_KEY_FUNCTION(4))), "keywindow"});
    // Enter closes it and, on the solving screen, changes nothing (a letter or Space would act
    // there as well).
    keys.push_back({"\r", "keywindow_close"});
  }
  return keys;
}

void Bench::run_script(PtySession& s, const std::vector<ScriptKey>& keys, Figures& into,
                       const std::string& stage) {
  const auto quiet = std::chrono::milliseconds(options_.quiet_ms);
  const bool is_korvanex = &into == &korvanex;
  for (const ScriptKey& key : keys) {
    if (key.category == "check") {
      // Every letter assigned rightly: the quote reads as plain text.
      if (is_korvanex && !s.text_is(6, 8, upper_u32(kPlainLines[0])))
        notes.push_back("korvanex: the solving script did not solve the quote");
      continue;
    }
    KeyResult r = s.send_and_settle(key.bytes, quiet, 1000ms);
    if (key.category == kUnseen) continue;
    const std::string name = "key." + stage + "." + key.category;
    if (r.chunks == 0) {
      into.add(name + ".silent", 1);
      continue;
    }
    into.add(name + ".latency", r.last_ms);
    into.add(name + ".first", r.first_ms);
    into.add(name + ".bytes", static_cast<double>(r.bytes));
    into.add(name + ".chunks", static_cast<double>(r.chunks));
    into.add(name + ".cells", r.cells_changed);
    into.add(name + ".cpu_us", static_cast<double>(r.cpu_ns) / 1000.0);
    if (r.cells_changed > 0)
      into.add(name + ".bytes_per_cell", static_cast<double>(r.bytes) / r.cells_changed);
  }
  s.forget_chunks();
}

void Bench::sessions(bool korvanex_first) {
  std::unique_ptr<PtySession> k, r;
  for (bool is_korvanex : {korvanex_first, !korvanex_first}) {
    auto s = launch(is_korvanex, {});
    if (!reach_ready(*s, is_korvanex)) return;
    (is_korvanex ? k : r) = std::move(s);
  }

  // Both wait for a key at the same time.
  const ProcSample k0 = k->sample(), r0 = r->sample();
  const std::size_t kb0 = k->total_bytes(), rb0 = r->total_bytes();
  ::poll(nullptr, 0, options_.idle_seconds * 1000);
  const ProcSample k1 = k->sample(), r1 = r->sample();
  k->drain(0ms);
  r->drain(0ms);
  korvanex.add("idle.cpu_ms", static_cast<double>(k1.cpu_ns - k0.cpu_ns) / 1e6);
  reference.add("idle.cpu_ms", static_cast<double>(r1.cpu_ns - r0.cpu_ns) / 1e6);
  korvanex.add("idle.wakeups", static_cast<double>(k1.voluntary_switches - k0.voluntary_switches));
  reference.add("idle.wakeups", static_cast<double>(r1.voluntary_switches - r0.voluntary_switches));
  korvanex.add("idle.bytes", static_cast<double>(k->total_bytes() - kb0));
  reference.add("idle.bytes", static_cast<double>(r->total_bytes() - rb0));

  for (bool is_korvanex : {korvanex_first, !korvanex_first}) {
    PtySession& s = is_korvanex ? *k : *r;
    Figures& into = is_korvanex ? korvanex : reference;
    const char* who = is_korvanex ? "korvanex" : "reference";
    run_script(s, editor_script(s), into, "editor");
    s.send_and_settle(s.key_bytes(VTERM_KEY_HOME), std::chrono::milliseconds(options_.quiet_ms),
                      1000ms);
    if (is_korvanex && !s.wait_for([&] { return korvanex_solve_ready(s); }, 2s)) {
      notes.push_back("korvanex: Home did not bring the solving screen");
      std::fprintf(stderr, "no solving screen:\n%s", s.screen_text().c_str());
      continue;
    }
    run_script(s, solve_script(s), into, "solve");
    finish(s, into, who);
  }
}

void Bench::assist_session() {
  auto s = launch(true, {"/A"});
  if (!reach_ready(*s, true)) return;
  run_script(*s, editor_script(*s), korvanex, "assist_editor");
  s->send_and_settle(s->key_bytes(VTERM_KEY_HOME), std::chrono::milliseconds(options_.quiet_ms),
                     1000ms);
  if (!s->wait_for([&] { return korvanex_solve_ready(*s); }, 2s)) {
    notes.push_back("korvanex /A: Home did not bring the solving screen");
    std::fprintf(stderr, "no solving screen:\n%s", s->screen_text().c_str());
    return;
  }
  run_script(*s, solve_script(*s), korvanex, "assist");
  run_script(*s, assist_keys_script(*s), korvanex, "assist");
  std::error_code no_folder;
  if (std::filesystem::is_empty(work_dir_ + "/state/korvanex/solves", no_folder) || no_folder)
    notes.push_back("korvanex /A: no solve file was written");
  finish(*s, korvanex, "korvanex /A");
}

void Bench::pattern_page() {
  bool lists = std::filesystem::exists(kWordList);
  for (const char* tier : kWordLists) lists = lists || std::filesystem::exists(tier);
  if (!lists) {
    notes.push_back(std::string("pattern page: no word list at ") + kWordList);
    return;
  }
  auto s = launch(true, {"/A"});
  if (!reach_ready(*s, true)) return;
  const auto quiet = std::chrono::milliseconds(options_.quiet_ms);
  for (std::size_t i = 0; i < kPlainLines.size() + 1; ++i) {
    if (i > 0) s->send_and_settle(s->key_bytes(VTERM_KEY_ENTER), quiet, 1000ms);
    const std::string_view line = i < kPlainLines.size() ? kPlainLines[i] : kSeventhLine;
    std::string typed;
    for (char c : cipher_line(line)) typed += s->char_bytes(static_cast<unsigned char>(c));
    s->send_and_settle(typed, quiet, 1000ms);
  }
  s->send_and_settle(s->key_bytes(VTERM_KEY_HOME), quiet, 1000ms);
  if (!s->wait_for([&] { return korvanex_solve_ready(*s); }, 2s)) {
    notes.push_back("pattern page: Home did not bring the solving screen");
    return;
  }
  const std::string f2 = s->key_bytes(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  const std::string page_down = s->key_bytes(VTERM_KEY_PAGEDOWN);
  for (int round = 0; round < kPatternRounds; ++round) {
    // F2 makes the pages before the pattern words: the analysis, repeats, contacts, vowels.
    KeyResult opened = s->send_and_settle(f2, quiet, 1000ms);
    if (opened.chunks == 0 || !row_contains(*s, 3, U"Analysis of the cipher text")) {
      notes.push_back("pattern page: F2 did not show the analysis");
      return;
    }
    korvanex.add("analysis.latency", opened.last_ms);
    korvanex.add("analysis.cpu_us", static_cast<double>(opened.cpu_ns) / 1000.0);
    // The lists are read while the first page waits for a key; only then is the page measured.
    if (round == 0) s->drain(kWordListRead);
    // The PgDn past the last page of contacts ranks and checks the pattern words.
    KeyResult r{};
    for (int page = 0; page < kMostPages && !row_contains(*s, 3, U"Pattern words"); ++page)
      r = s->send_and_settle(page_down, quiet, 1000ms);
    if (r.chunks == 0 || !row_contains(*s, 3, U"Pattern words")) {
      notes.push_back("pattern page: PgDn did not show the pattern words");
      return;
    }
    korvanex.add("pattern.latency", r.last_ms);
    korvanex.add("pattern.cpu_us", static_cast<double>(r.cpu_ns) / 1000.0);
    // Esc only closes the window (Enter on a pattern page would list every fit).
    s->send_and_settle(s->key_bytes(VTERM_KEY_ESCAPE), quiet, 1000ms);
  }
  finish(*s, korvanex, "korvanex /A, pattern page");
}

void Bench::splash() {
  auto s = launch(true, {"help"});
  auto first = s->wait_for([&] { return first_box_in_place(*s) || korvanex_entry_ready(*s); }, 3s);
  if (!first || !first_box_in_place(*s)) {
    notes.push_back("korvanex help: no opening splash showed; its pauses were not measured");
    return;
  }
  // A pause lasts from the box standing in place to the next output that follows a silence (the
  // rest of the frame that completed the box may come in later reads).
  auto measure_pause = [&](Clock::time_point from, const std::string& name,
                           std::chrono::milliseconds deadline) -> bool {
    const ProcSample before = s->sample();
    const auto end = Clock::now() + deadline;
    auto last = from;
    for (;;) {
      const std::size_t seen = s->chunks().size();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left <= 0ms) return false;
      auto next = s->wait_for([&] { return s->chunks().size() > seen; }, left);
      if (!next) return false;
      if (*next - last < kPauseSilence) {
        last = *next;
        continue;
      }
      const ProcSample after = s->sample();
      korvanex.add(name + ".seconds", ms_between(from, *next) / 1000.0);
      korvanex.add(name + ".cpu_ms", static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e6);
      korvanex.add(name + ".wakeups",
                   static_cast<double>(after.voluntary_switches - before.voluntary_switches));
      return true;
    }
  };
  if (!measure_pause(*first, "splash1", 3s)) {
    notes.push_back("korvanex help: the first pause did not end");
    return;
  }
  auto second = s->wait_for([&] { return second_box_in_place(*s); }, 3s);
  if (!second || !measure_pause(*second, "splash5", 8s)) {
    notes.push_back("korvanex help: the second box or its pause did not come");
    return;
  }
  if (!s->wait_for([&] { return help_first_page(*s); }, 3s)) {
    notes.push_back("korvanex help: no help screen after the splash");
    std::fprintf(stderr, "no help screen after the splash:\n%s", s->screen_text().c_str());
    return;
  }
  s->send_and_settle(s->key_bytes(VTERM_KEY_DOWN), 20ms, 1000ms);
  if (!s->wait_for([&] { return help_second_page(*s); }, 3s)) return;
  s->send_and_settle(s->key_bytes(VTERM_KEY_DOWN), 20ms, 1000ms);
  if (!s->wait_for([&] { return korvanex_entry_ready(*s); }, 3s)) return;
  // Peak memory of a run that went through the splash and the help.
  korvanex.add("memory.hwm_kb.help", static_cast<double>(s->sample().hwm_kb));
  s->send_and_settle(s->key_bytes(VTERM_KEY_ESCAPE), 0ms, 0ms);
  s->wait_exit(3s);
}

}  // namespace bench
