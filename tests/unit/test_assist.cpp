// The assist mode: the highlight, the analysis window, the undo history, F7 keeping the letters,
// and the solve file with its resume.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "assist_fixture.h"
#include "program_fixture.h"
#include "puzzle/assist.h"
#include "puzzle/assist_patterns.h"
#include "quotefile/safe_file.h"
#include "quotefile_fixture.h"
#include "screen_dump.h"
#include "solvefile/solvefile.h"

namespace {

using namespace bios;
using quotefile_test::quote_file;
using quotefile_test::read_file;
using quotefile_test::write_file;
namespace fs = std::filesystem;
using namespace assist_test;
using namespace std::chrono_literals;
constexpr std::uint16_t kF2 = function_key(2);

// --- Highlight -------------------------------------------------------------------------------

struct HighlightCase {
  int mode;
  int highlight;
  int plain;
};

class HighlightTest : public AssistTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(HighlightTest, FollowsMovesAssignmentsAndUndo) {
  const auto [mode, highlight, plain] = GetParam();
  open_screens(mode);
  set_quote(0, "qeq eq");
  console.push({kDown});  // q
  console.push_text("t");
  console.push({kDown, kUp, kSpace, kF10, kEsc});  // Esc leaves the editor, back to solving
  std::vector<std::string> seen;
  std::vector<std::string> text;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    seen.push_back(marks(1, 6, highlight));
    text.push_back(line(1).substr(0, 6));
  };
  solve();
  const std::vector<std::string> want = {
      ".H..H.",  // the cursor starts on e
      "H.H..H",  // Down: q
      "H.H..H",  // T assigned to q: its capitals
      ".H..H.",  // Down: e
      "H.H..H",  // Up: q again
      "H.H..H",  // Space: q's cipher letters
      "......",  // F10: the editor shows none
      "H.H..H",  // back to solving on q
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(text[2], "TeT eT");
  EXPECT_EQ(marks(1, 6, highlight), "......") << "Esc leaves no highlight";
  EXPECT_EQ(marks(1, 6, plain), "HHHHHH");
}

INSTANTIATE_TEST_SUITE_P(Displays, HighlightTest,
                         ::testing::Values(HighlightCase{3, 0x30, 0x17},
                                           HighlightCase{7, 0x70, 0x07}));

// --- Analysis --------------------------------------------------------------------------------

TEST_F(AssistTest, AnalysisOfASmallQuote) {
  open_screens();
  set_quote(0, "xq yxx'b zq, yxx-pp;");
  set_quote(1, "z xq'b 2 q.");
  const std::vector<std::string> want = {
      "Letters       6:x 4:q 2:bpyz",
      "              ",
      "Doubled       xx:2 pp:1",
      "One-letter    q:1 z:1",
      "Two-letter    pp:1 xq:1 zq:1",
      "Three-letter  yxx:1",
      "After '       b:2",
      "Pairs         xq:2 xx:2 yx:2 pp:1 zq:1",
      "Word starts   x:2 y:2 z:2 p:1 q:1",
      "Word ends     q:3 b:2 p:1 x:1 z:1",
      "English       E T A O I N S H R D L C U M W F G Y P B V K J X Q Z",
  };
  // The cipher text, whatever is assigned: no plaintext letter ever shows.
  console.push_text("E");  // b := E
  console.push(kF2);
  console.push(kEnter);  // closes the window
  std::string during, before;
  int waits = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    if (waits == 1) before = dump_screen(s);
    if (waits == 2) during = text_region(s, 3, 1, 13, 78);
    if (waits == 3) {
      EXPECT_EQ(dump_screen(s), before) << "the screen comes back exactly";
    }
    ++waits;
  };
  EXPECT_EQ(analysis_lines(), want);
  solve();
  EXPECT_EQ(waits, 4);
  EXPECT_NE(during.find("Analysis of the cipher text"), std::string::npos) << during;
  EXPECT_NE(during.find("Pairs         xq:2 xx:2 yx:2 pp:1 zq:1"), std::string::npos) << during;
}

// --- Undo history ----------------------------------------------------------------------------

TEST_F(AssistTest, BackspaceUndoesStepByStepToTheStart) {
  open_screens();
  set_quote(0, "abc cab");
  console.push_text("x");  // a := X
  console.push(kDown);
  console.push_text("y");  // b := Y
  console.push(kDown);
  console.push_text("x");  // c := X, taken from a
  console.push(kF3);
  for (int i = 0; i < 5; ++i) console.push(kBackspace);
  console.push({kF10, kEsc});  // nothing assigned, so nothing comes back
  console.push_text("z");
  console.push({kBackspace, kBackspace});
  std::vector<std::string> seen;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    seen.push_back(line(1).substr(0, 7) + "|" + strip().substr(0, 26));
  };
  solve();
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string no_x = "ABCDEFGHIJKLMNOPQRSTUVW YZ";
  const std::string no_xy = "ABCDEFGHIJKLMNOPQRSTUVW  Z";
  const std::string no_z = "ABCDEFGHIJKLMNOPQRSTUVWXY ";
  const std::vector<std::string> want = {
      "abc cab|" + all,   "Xbc cXb|" + no_x,  "Xbc cXb|" + no_x, "XYc cXY|" + no_xy,
      "XYc cXY|" + no_xy, "aYX XaY|" + no_xy, "abc cab|" + all,  "aYX XaY|" + no_xy,
      "XYc cXY|" + no_xy, "Xbc cXb|" + no_x,  "abc cab|" + all,  "abc cab|" + all,
      "abc cab|" + all,   "abc cab|" + all,   "abZ Zab|" + no_z, "abc cab|" + all,
      "abc cab|" + all,
  };
  EXPECT_EQ(seen, want);  // [12] is the editor's own wait, after F10
  EXPECT_EQ(history_size(), 0u);
}

TEST_F(AssistTest, UndoPutsBackTheTallyColumn) {
  open_screens();
  set_quote(0, "ab");
  console.push_text("x");
  console.push(kDown);
  console.push_text("x");  // b takes X from a
  console.push(kBackspace);
  solve();
  EXPECT_EQ(slot_shown('a'), 'X');
  EXPECT_EQ(slot_shown('b'), ' ');
  EXPECT_EQ(line(1).substr(0, 2), "Xb");
}

// --- F7 keeps the letters --------------------------------------------------------------------

TEST_F(AssistTest, F7SavesTheQuoteAsTypedAndKeepsTheLetters) {
  open_screens();
  set_quote(0, "ab");
  for (bool undo_after : {false, true}) {
    SCOPED_TRACE(undo_after);
    console.push_text("x");
    console.push(kDown);
    console.push_text("y");
    console.push({kF7, kEnter});  // the description
    // F7 is no step of the history: Backspace takes back y.
    if (undo_after) console.push(kBackspace);
    solve();
    std::string file = read_file(dir.path() / "KORVANEX.001");
    ASSERT_EQ(file.size(), kQuoteFileSize);
    EXPECT_EQ(file.substr(kDescLength + 1, 4), " ab ");
    EXPECT_EQ(line(1).substr(0, 2), undo_after ? "Xb" : "XY");
    EXPECT_EQ(abc[0], 'X');
    EXPECT_EQ(abc[1], undo_after ? ' ' : 'Y');
    EXPECT_EQ(slot_shown('b'), undo_after ? ' ' : 'Y');
    clear_quote();  // the second round starts from the quote as typed
  }
}

// --- The solve file --------------------------------------------------------------------------

SolveRecord odd_record() {
  SolveRecord r;
  r.name = "KORVANEX.042";
  r.file = "/somewhere/with \"quotes\" and \\/KORVANEX.042";
  r.desc = "Odd: \\ \" ~";
  for (auto& row : r.rows) row = std::string(kRowTerminator, ' ');
  r.rows[0].replace(1, 5, "uryyb");
  const std::string odd{'\0', '\n', '\r', '\x1A', '"', '\\', '\x7F', '\x80', '\xFF', 'x'};
  r.rows[3].replace(1, odd.size(), odd);
  r.letters.fill(' ');
  r.letters['u' - 'a'] = 'H';
  r.letters['r' - 'a'] = 'E';
  r.cursor = 'r' - 'a';
  return r;
}

bool same(const SolveRecord& a, const SolveRecord& b) {
  return a.name == b.name && a.file == b.file && a.desc == b.desc && a.rows == b.rows &&
         a.letters == b.letters && a.cursor == b.cursor;
}

TEST(SolveFile, EveryByteOfARowComesBack) {
  const SolveRecord r = odd_record();
  const std::string text = encode_solve(r);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
  auto back = decode_solve(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, r));
  EXPECT_NE(text.find("\nletters .................E..H.....\n"), std::string::npos) << text;
}

// A quote file loaded under another spelling of its name is still the quote's own file.
TEST(SolveFile, TheFileMayDifferFromTheNameInCase) {
  SolveRecord r = odd_record();
  r.file = "/quotes/korvanex.042";
  auto back = decode_solve(encode_solve(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file, r.file);
}

// The pencil work's lines come after the cursor, each only when it says something, so a solve
// without any reads as before; a damaged one, or one out of its place, is refused.
TEST(SolveFile, ThePencilWorkComesBackInLinesOfItsOwn) {
  SolveRecord r = odd_record();
  const std::string plain = encode_solve(r);
  EXPECT_EQ(plain.find("absent"), std::string::npos);
  EXPECT_EQ(plain.find("tentative"), std::string::npos);
  const workbench::LetterSet in_quote(1U << ('u' - 'a') | 1U << ('r' - 'a'));
  ASSERT_TRUE(r.absent.give('z' - 'a', 'Q', in_quote, r.letters));
  r.tentative.insert('r' - 'a');
  r.history = {r.letters};
  const std::string text = encode_solve(r);
  const std::string lines = "cursor r\nabsent " + std::string(25, '.') + "Q\ntentative " +
                            std::string(17, '.') + "r" + std::string(8, '.') + "\nundo ";
  EXPECT_NE(text.find(lines), std::string::npos) << text;
  auto back = decode_solve(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->absent, r.absent);
  EXPECT_EQ(back->tentative, r.tentative);
  EXPECT_EQ(back->history.size(), 1u);

  const struct {
    std::string from, to;
    int line;
  } damaged[] = {
      {"Q\ntentative", "q\ntentative", 14},        // a partner in small letters
      {"r........\nundo", "x........\nundo", 15},  // a mark in another letter's place
  };
  for (const auto& d : damaged) {
    std::string bad = text;
    bad.replace(bad.find(d.from), d.from.size(), d.to);
    int line = 0;
    EXPECT_FALSE(decode_solve(bad, &line)) << bad;
    EXPECT_EQ(line, d.line) << d.to;
  }
  // After the undo lines they are out of place.
  SolveRecord undone = odd_record();
  undone.history = {undone.letters};
  const std::string late = encode_solve(undone) + "absent " + std::string(25, '.') + "Q\n";
  int line = 0;
  EXPECT_FALSE(decode_solve(late, &line));
  EXPECT_EQ(line, 15);
}

struct CorruptCase {
  const char* what;
  std::string from, to;  // replaced in a good file; `from` empty: `to` is the whole file
  int line;
};

std::ostream& operator<<(std::ostream& os, const CorruptCase& c) { return os << c.what; }

class CorruptSolveTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptSolveTest, IsRefused) {
  std::string text = encode_solve(odd_record());
  const auto& c = GetParam();
  if (c.from.empty()) {
    text = c.to;
  } else {
    auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
  }
  int line = 0;
  EXPECT_FALSE(decode_solve(text, &line)) << text;
  EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, CorruptSolveTest,
    ::testing::Values(CorruptCase{"empty", "", "", 1},
                      CorruptCase{"another header", "SOLVE 2", "SOLVE 3", 1},
                      CorruptCase{"no final line feed", "cursor r\n", "cursor r", 13},
                      CorruptCase{"a line more", "cursor r\n", "cursor r\nmore\n", 14},
                      CorruptCase{"a row short", " uryyb", "uryyb", 5},
                      CorruptCase{"a row long", " uryyb", "  uryyb", 5},
                      CorruptCase{"a bad escape", "\\x0A", "\\q0A", 8},
                      CorruptCase{"a half escape", "\\x0A", "\\x0", 8},
                      CorruptCase{"a raw control byte", "\\x0A", "\t", 8},
                      CorruptCase{"no closing quote", "042\"\n", "042\n", 2},
                      CorruptCase{"a name too long", "KORVANEX.042", "KORVANEX.0421", 2},
                      CorruptCase{"a name with a path", "KORVANEX.042\"", "../OUTSIDE.Q\"", 2},
                      CorruptCase{"a name with a control byte", "KORVANEX.042\"", "A\\x01B\"", 2},
                      CorruptCase{"a relative file", "\"/somewhere", "\"somewhere", 3},
                      CorruptCase{"a file of another name", "/KORVANEX.042\"", "/.profile\"", 3},
                      CorruptCase{"a file named by a folder", "/KORVANEX.042\"", "/KORVANEX.042/\"",
                                  3},
                      CorruptCase{"a capital twice", "....E", "....H", 12},
                      CorruptCase{"a small letter assigned", "....E", "....e", 12},
                      CorruptCase{"a cursor that is no letter", "cursor r", "cursor 1", 13},
                      CorruptCase{"a missing row", "row \"    ", "desc \"    ", 6}));

// The one solve file of the solves folder, or "none".
std::string kept_text(const fs::path& solves) {
  std::vector<fs::path> files;
  if (fs::exists(solves))
    for (const auto& e : fs::directory_iterator(solves)) files.push_back(e.path());
  EXPECT_LE(files.size(), 1u);
  return files.empty() ? "none" : read_file(files[0]);
}

TEST_F(AssistTest, WrittenWhenKeysStopAndReadBack) {
  open_screens();
  set_quote(0, "uryyb");
  std::memcpy(&quote[2][1], "\x01\xFE\"", 3);
  console.push_text("h");  // b := H
  console.push(kDown);
  console.push_text("o");  // r := O
  console.push(kDown);
  // Keys that come one after another are not written one by one; a pause is, and Esc writes
  // what came after it.
  std::vector<std::string> files;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    files.push_back(kept_text(solves()));
    if (files.size() == 3) console.set_clock(console.now() + 1s);  // a pause after Down
  };
  solve();
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0], "none");
  EXPECT_EQ(files[1], "none") << "H came at once";
  EXPECT_EQ(files[2], "none") << "the pause begins here";
  auto paused = decode_solve(files[3]);
  ASSERT_TRUE(paused) << files[3];
  EXPECT_EQ(paused->letters['b' - 'a'], 'H');
  EXPECT_EQ(paused->rows[0].substr(0, 6), " uryyb") << "the quote as typed";
  EXPECT_EQ(paused->rows[2].substr(0, 4), std::string(" \x01\xFE\""));
  EXPECT_EQ(paused->name, kBlankQuoteName);
  EXPECT_EQ(paused->cursor, 'r' - 'a');
  EXPECT_EQ(files[4], files[3]) << "O came at once";
  auto last = decode_solve(kept_text(solves()));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->letters['r' - 'a'], 'O');
  EXPECT_EQ(last->cursor, 'u' - 'a');
  ASSERT_EQ(last->history.size(), 2u);
  EXPECT_EQ(last->history[1], paused->letters);
}

// Keys that never stop still let a change wait no longer than about two seconds.
TEST_F(AssistTest, WrittenWithinTwoSecondsWhateverKeysCome) {
  open_screens();
  set_quote(0, "uryyb");
  console.push_text("h");
  for (int i = 0; i < 30; ++i) console.push(kDown);
  std::vector<bool> kept;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    kept.push_back(kept_text(solves()) != "none");
    console.set_clock(console.now() + 100ms);  // a key every tenth of a second
  };
  solve();
  ASSERT_EQ(kept.size(), 32u);
  EXPECT_FALSE(kept[15]) << "1.4 s after the change";
  EXPECT_TRUE(kept[25]) << "2.4 s after the change";
}

// Keys at a steady pace, whatever they do: the file is never more than about two seconds behind.
// At each key wait it holds every change the solve had two seconds before the wait ahead of it
// (a write in that wait is seen at this one), counted by the steps of its undo history; the end
// writes the last one.
struct PaceCase {
  const char* what;
  std::chrono::milliseconds every;
  int keys;
  std::vector<std::uint16_t> pattern;  // repeated
};

std::ostream& operator<<(std::ostream& os, const PaceCase& c) { return os << c.what; }

class KeptOnTimeTest : public AssistTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(KeptOnTimeTest, NeverMoreThanTwoSecondsBehind) {
  const PaceCase& c = GetParam();
  open_screens();
  set_quote(0, "ab");
  for (int i = 0; i < c.keys; ++i)
    console.push(c.pattern[static_cast<std::size_t>(i) % c.pattern.size()]);
  struct Seen {
    pc::Nanos at;
    std::size_t steps;       // of the solve
    std::size_t kept_steps;  // of its file (none: 0)
  };
  std::vector<Seen> seen;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    auto kept = decode_solve(kept_text(solves()));
    seen.push_back({console.now(), history_size(), kept ? kept->history.size() : 0});
    console.set_clock(console.now() + c.every);
  };
  solve();
  ASSERT_GE(seen.size(), static_cast<std::size_t>(c.keys));
  ASSERT_GT(seen.back().steps, static_cast<std::size_t>(c.keys / 3)) << "the keys changed it";
  for (std::size_t i = 1; i < seen.size(); ++i) {
    std::size_t due = 0;  // the steps two seconds before the wait ahead
    for (std::size_t j = 0; j < i && seen[j].at <= seen[i - 1].at - 2s; ++j) due = seen[j].steps;
    EXPECT_GE(seen[i].kept_steps, due)
        << "behind at " << static_cast<double>((seen[i].at - seen[0].at).count()) / 1e9 << " s";
  }
  auto last = decode_solve(kept_text(solves()));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->history.size(), history_size());
  EXPECT_EQ(last->letters, the_puzzle.assignments());
}

INSTANTIATE_TEST_SUITE_P(
    Paces, KeptOnTimeTest,
    ::testing::Values(
        // Each letter moves X from the other cipher letter, so the notice shows each time.
        PaceCase{"a letter or an arrow every 0.75 s", 750ms, 10, {'x', kDown, 'x', kUp}},
        PaceCase{"a letter or an arrow every 20 ms", 20ms, 750, {'x', kDown, 'x', kUp}},
        PaceCase{"letters every 20 ms", 20ms, 750, {'x', 'y'}}));

TEST_F(AssistTest, FirstFailureShowsANoticeThenRetriesQuietly) {
  open_screens();
  set_quote(0, "ab");
  write_file(dir.path() / "state", "a file where the folder would go");
  console.push_text("x");
  console.push(kDown);
  console.push_text("y");
  console.push({kDown, kDown});
  std::vector<std::string> notices;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    notices.push_back(screen_text(15, 6, 68));
    if (notices.size() == 4) console.set_clock(console.now() + 1s);  // a pause: the first try
    if (notices.size() == 6) console.set_clock(console.now() + 3s);  // the notice's time ends
    if (notices.size() == 8) {
      fs::remove(dir.path() / "state");
      console.set_clock(console.now() + 1s);
    }
  };
  solve();
  const std::string notice = " Solve not kept: cannot reach the state folder (Not a directory).";
  auto shown = [&](std::size_t i) { return notices[i].starts_with(notice); };
  // Six key waits, and the screen shown again as the notice comes and goes.
  ASSERT_EQ(notices.size(), 8u);
  for (std::size_t i : {0, 1, 2, 3}) EXPECT_FALSE(shown(i)) << i << ": before the first try";
  EXPECT_TRUE(shown(4)) << notices[4];
  EXPECT_TRUE(shown(5));
  EXPECT_FALSE(shown(6)) << "gone after about two seconds; the second try stays silent";
  EXPECT_FALSE(shown(7));
  EXPECT_EQ(notices[6], notices[0]) << "the screen beneath comes back";
  auto record = decode_solve(kept_text(solves()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->letters[0], 'X');
  EXPECT_EQ(record->letters[1], 'Y');
}

// F7 undoes the letters while its description is typed; a run that ends there (a hang-up, say)
// keeps them all the same, though keys came too fast for any write before.
TEST_F(AssistTest, AnEndDuringF7KeepsTheLetters) {
  console.push_text("ab");
  console.push(kHome);
  console.push_text("x");  // a := X
  console.push(kF7);       // and the run ends in the description field
  assist_mode = false;
  EXPECT_THROW(run_program({"/A"}), console::ScriptExhausted);
  auto kept = decode_solve(kept_text(solves()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->letters[0], 'X');
}

// Nothing is written through a link, or into a folder someone else could change.
struct UnsafeCase {
  const char* what;
  void (*plant)(const fs::path& state, const fs::path& outside);
  const char* notice;
};

std::ostream& operator<<(std::ostream& os, const UnsafeCase& c) { return os << c.what; }

class UnsafeStateTest : public AssistTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeStateTest, IsRefusedAndNothingIsWrittenThroughIt) {
  const UnsafeCase& c = GetParam();
  if (std::string(c.what).starts_with("another user") && geteuid() != 0)
    GTEST_SKIP() << "needs root to give a folder away";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside);
  write_file(outside / "KORVANEX.001", "a quote file");
  c.plant(dir.path() / "state", outside);
  open_screens();
  set_quote(0, "ab");
  console.push_text("x");
  std::string notice;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (notice.empty() && screen_text(15, 7, 15) == "Solve not kept:")
      notice = screen_text(15, 6, 68);
    console.set_clock(console.now() + 1s);  // a pause before each key
  };

  solve();
  EXPECT_EQ(notice.substr(0, notice.find_last_not_of(' ') + 1),
            std::string(" Solve not kept: ") + c.notice + ".");
  EXPECT_EQ(read_file(outside / "KORVANEX.001"), "a quote file");
  std::vector<std::string> outside_files;
  for (const auto& e : fs::directory_iterator(outside))
    outside_files.push_back(e.path().filename());
  EXPECT_EQ(outside_files, std::vector<std::string>{"KORVANEX.001"});
}

fs::path solve_file_of_ab(const fs::path& state) {
  std::array<std::string, kQuoteLines> rows;
  for (auto& row : rows) row = std::string(kRowTerminator, ' ');
  rows[0].replace(1, 2, "ab");
  const std::string path = solve_path_for(rows);
  return state / "korvanex" / "solves" / fs::path(path).filename();
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UnsafeStateTest,
    ::testing::Values(
        UnsafeCase{"a linked state folder",
                   [](const fs::path& state, const fs::path& outside) {
                     fs::create_directories(state);
                     fs::create_directory_symlink(outside, state / "korvanex");
                   },
                   "the state folder is a link"},
        UnsafeCase{"a linked solves folder",
                   [](const fs::path& state, const fs::path& outside) {
                     fs::create_directories(state / "korvanex");
                     fs::permissions(state / "korvanex", fs::perms::owner_all);
                     fs::create_directory_symlink(outside, state / "korvanex" / "solves");
                   },
                   "the solves folder is a link"},
        UnsafeCase{"a state folder others may write to",
                   [](const fs::path& state, const fs::path&) {
                     fs::create_directories(state / "korvanex");
                     fs::permissions(state / "korvanex", fs::perms::all);
                   },
                   "the state folder is writable by others"},
        UnsafeCase{"another user's state folder",
                   [](const fs::path& state, const fs::path&) {
                     fs::create_directories(state / "korvanex");
                     fs::permissions(state / "korvanex", fs::perms::owner_all);
                     ASSERT_EQ(chown((state / "korvanex").c_str(), 65534, 65534), 0);
                   },
                   "the state folder belongs to another user"},
        UnsafeCase{"a linked solve file",
                   [](const fs::path& state, const fs::path& outside) {
                     fs::create_directories(state / "korvanex" / "solves");
                     fs::permissions(state / "korvanex", fs::perms::owner_all);
                     fs::permissions(state / "korvanex" / "solves", fs::perms::owner_all);
                     fs::create_symlink(outside / "KORVANEX.001", solve_file_of_ab(state));
                   },
                   "the solve file is a link"},
        UnsafeCase{"another user's solve file",
                   [](const fs::path& state, const fs::path&) {
                     fs::create_directories(state / "korvanex" / "solves");
                     fs::permissions(state / "korvanex", fs::perms::owner_all);
                     fs::permissions(state / "korvanex" / "solves", fs::perms::owner_all);
                     const fs::path file = solve_file_of_ab(state);
                     write_file(file, "theirs");
                     ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
                   },
                   "the solve file belongs to another user"}));

TEST_F(AssistTest, ResumedRunShowsTheSolveAndItsHistory) {
  SolveRecord r = odd_record();
  r.file.clear();
  Assignments before = r.letters;
  before['r' - 'a'] = ' ';
  r.history = {before};
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  const std::string text = encode_solve(r);
  write_file(path, text);
  assist_mode = false;  // /R alone turns it on
  std::vector<std::string> quote_rows;
  std::string odd_row, strip_shown;
  char cursor_slot = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    quote_rows.push_back(line(1).substr(0, 5));
    if (quote_rows.size() > 1) return;
    odd_row.assign(&quote[3][1], 10);
    strip_shown = strip();
    cursor_slot = static_cast<char>(s.cells[s.cursor_row][s.cursor_col].ch);
  };
  console.push({kBackspace, kBackspace, kEsc});
  EXPECT_EQ(run_program({"/r"}), 0);
  EXPECT_EQ(quote_rows, (std::vector<std::string>{"HEyyb", "Hryyb", "Hryyb"}))
      << "Backspace undoes the resumed solve's last step, and no more";
  EXPECT_EQ(odd_row, r.rows[3].substr(1, 10));
  EXPECT_EQ(strip_shown, "ABCD FG IJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(cursor_slot, 'E');
}

TEST_F(AssistTest, NothingChangedNothingWritten) {
  SolveRecord r = odd_record();
  r.file.clear();
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  const std::string text = encode_solve(r);
  write_file(path, text);
  const auto written = fs::last_write_time(path);
  console.push({kF2, kEnter, kEsc});  // the analysis changes nothing
  EXPECT_EQ(run_program({"/R"}), 0);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(fs::last_write_time(path), written);
}

// The resume takes the place of the quote, so a quote that fails to load does not stop it,
// before /R or after it.
TEST_F(AssistTest, ResumeWinsOverAQuoteThatFailsToLoad) {
  SolveRecord r = odd_record();
  r.file.clear();
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  write_file(path, encode_solve(r));
  write_file("BROKEN", "no quote file");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/Q=MISSING", "/R"}, {"/r", "/q=broken"}, {"/Q=", "/R"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    restart();
    std::string shown;
    console.on_key_wait = [&](const pc::ScreenMemory&) { shown = line(1).substr(0, 5); };
    console.push(kEsc);
    EXPECT_EQ(run_program(args), 0);
    EXPECT_EQ(shown, "HEyyb");
  }
}

TEST_F(AssistTest, NoSolveToResume) {
  EXPECT_EQ(run_program({"/R"}), 1);
  EXPECT_EQ(console.stderr_text(), "No solve to resume.\n");
  EXPECT_FALSE(console.started());
}

TEST_F(AssistTest, ADamagedSolveIsRefusedAndLeftAsItIs) {
  const fs::path path = solves() / "0123456789abcdef";
  fs::create_directories(solves());
  const std::string damaged = "KORVANEX SOLVE 2\nname \"x\n";
  write_file(path, damaged);
  EXPECT_EQ(run_program({"/R"}), 1);
  EXPECT_EQ(console.stderr_text(), "Cannot resume: the solve file " + path.string() +
                                       " is damaged (line 2); it is left as it is.\n");
  EXPECT_EQ(read_file(path), damaged);
}

TEST_F(AssistTest, WholeRunThenResume) {
  console.push_text("uryyb");
  console.push(kHome);
  console.push_text("o");  // b := O
  console.push(kEsc);
  assist_mode = false;
  EXPECT_EQ(run_program({"/a"}), 0);
  restart();
  std::string shown;
  console.on_key_wait = [&](const pc::ScreenMemory&) { shown = line(1).substr(0, 5); };
  console.push(kEsc);
  EXPECT_EQ(run_program({"/R"}), 0);
  EXPECT_EQ(shown, "uryyO");
}

// A quote loaded from another folder keeps a solve that /R takes up, and F7 then writes back
// to that quote's file.
TEST_F(AssistTest, AQuoteFromAnotherFolderResumesAndSavesBack) {
  open_screens();
  set_quote(0, "uryyb");
  console.push({kF7, kEnter});
  solve();
  fs::create_directory("sub");
  fs::rename("KORVANEX.001", "sub/A");
  console.push(kHome);
  console.push_text("o");  // b := O
  console.push(kEsc);
  ASSERT_EQ(rerun({"/A", "/Q=sub/A"}), 0);
  std::string shown;
  console.on_key_wait = [&](const pc::ScreenMemory&) { shown = line(1).substr(0, 5); };
  console.push({kF7, kEnter, kEsc});
  ASSERT_EQ(rerun({"/R"}), 0) << console.stderr_text();
  EXPECT_EQ(shown, "uryyO");
  EXPECT_FALSE(fs::exists("KORVANEX.001")) << "F7 made a new file";
  EXPECT_EQ(read_file("sub/A").substr(kDescLength + 1, 6), " uryyb");
}

// Two quotes in one run each keep their solve; --solves lists them newest first, /R=N resumes
// either, --forget N deletes one, and a quote typed again comes back as it was left.
TEST_F(AssistTest, SolvesKeptPerQuote) {
  console.push_text("uryyb");
  console.push(kHome);
  console.push_text("o");  // b := O
  console.push(kHome);     // another quote
  console.push_text("xyz");
  console.push(kHome);
  console.push_text("a");  // x := A
  console.push(kEsc);
  ASSERT_EQ(rerun({"/A"}), 0);
  // The first quote's file a moment older, as a later change would make it.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(solves())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u);
  for (const auto& f : files)
    if (read_file(f).find("uryyb") != std::string::npos)
      fs::last_write_time(f, fs::last_write_time(f) - 1h);

  auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = listed->out.find('\n', at)) != std::string::npos;
       at = end + 1)
    rows.push_back(listed->out.substr(at, end - at));
  ASSERT_EQ(rows.size(), 2u) << listed->out;
  // A typed quote without a description is told by its cipher words.
  EXPECT_TRUE(rows[0].starts_with("1\t(typed)\txyz\t1/3\t")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with("2\t(typed)\turyyb\t1/4\t")) << rows[1];

  std::string shown;
  console.on_key_wait = [&](const pc::ScreenMemory&) { shown = line(1).substr(0, 5); };
  console.push(kEsc);
  EXPECT_EQ(rerun({"/R=2"}), 0);
  EXPECT_EQ(shown, "uryyO");
  console.push(kEsc);
  EXPECT_EQ(rerun({"/R"}), 0);
  EXPECT_EQ(shown.substr(0, 3), "Ayz");
  EXPECT_EQ(rerun({"/R=3"}), 1);
  EXPECT_EQ(console.stderr_text(), "No solve numbered 3 (korvanex --solves lists them).\n");

  // Typed again, the first quote starts afresh; it replaces its own kept solve from its first
  // letter on, and is then the newest.
  // The files so far made older: a file system's clock may not tell writes milliseconds apart.
  for (const auto& e : fs::directory_iterator(solves()))
    fs::last_write_time(e.path(), fs::last_write_time(e.path()) - 10min);
  console.push_text("uryyb");
  console.push(kHome);
  console.push_text("h");  // b := H
  console.push(kEsc);
  EXPECT_EQ(rerun({"/A"}), 0);
  EXPECT_EQ(shown, "uryyH");

  auto forgot = unix_options_of({"--forget", "2"});
  ASSERT_TRUE(forgot);
  EXPECT_EQ(forgot->status, 0) << forgot->err;
  files.clear();
  for (const auto& e : fs::directory_iterator(solves())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  auto left = decode_solve(read_file(files[0]));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->letters['b' - 'a'], 'H');
  EXPECT_EQ(unix_options_of({"--forget", "2"})->status, 1);
  EXPECT_EQ(unix_options_of({"--forget", "x"})->status, 64);
}

// Of a longer quote, as many of its first cipher words as about thirty columns hold, across its
// lines.
TEST_F(AssistTest, SolvesTellATypedQuoteByItsFirstCipherWords) {
  ASSERT_FALSE(open_solve_store());
  SolveRecord r = odd_record();
  r.name = kBlankQuoteName;
  r.file.clear();
  r.desc.clear();
  for (std::string& row : r.rows) row.assign(kRowTerminator, ' ');
  for (auto [row, text] : {std::pair{0, "gur dhvpx oebja sbk"}, {1, "whzcf bire gur ynml qbtf."}})
    r.rows[row].replace(1, std::strlen(text), text);
  ASSERT_FALSE(write_kept_solve(solve_name_for(r.rows), r));
  auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->out.starts_with("1\t(typed)\tgur dhvpx oebja sbk whzcf bire ...\t"))
      << listed->out;
}

TEST_F(AssistTest, TheOldSolveFileIsMovedIntoTheFolder) {
  SolveRecord r = odd_record();
  r.file.clear();
  std::string text = encode_solve(r);
  text.replace(0, std::strlen("KORVANEX SOLVE 2"), "KORVANEX SOLVE 1");
  const fs::path old = dir.path() / "state" / "korvanex" / "solve";
  fs::create_directories(old.parent_path());
  fs::permissions(old.parent_path(), fs::perms::owner_all);
  write_file(old, text);
  std::string shown;
  console.on_key_wait = [&](const pc::ScreenMemory&) { shown = line(1).substr(0, 5); };
  console.push(kEsc);
  EXPECT_EQ(run_program({"/R"}), 0);
  EXPECT_EQ(shown, "HEyyb");
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(read_file(solve_path_for(r.rows)), text) << "moved as it was";
}

// --- Notices ---------------------------------------------------------------------------------

int enospc_openat(int dir, const char* path, int flags, mode_t mode) {
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    errno = ENOSPC;
    return -1;
  }
  return openat(dir, path, flags, mode);
}
int dir_eio_fsync(int fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}

// A notice is said whole within its row, ending with a full stop, in a shorter form where the
// long one would not fit.
struct NoticeCase {
  const char* what;
  void (*plant)(const fs::path& state);
  const char* notice;
  bool kept;
};

std::ostream& operator<<(std::ostream& os, const NoticeCase& c) { return os << c.what; }

class NoticeFitTest : public AssistTest, public ::testing::WithParamInterface<NoticeCase> {
 protected:
  void TearDown() override {
    reset_save_calls();
    AssistTest::TearDown();
  }
};

TEST_P(NoticeFitTest, IsWholeAndEndsWithAFullStop) {
  const NoticeCase& c = GetParam();
  c.plant(dir.path() / "state");
  open_screens();
  set_quote(0, "ab");
  console.push_text("x");
  std::string notice;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (notice.empty() && screen_text(15, 7, 5) == "Solve") notice = screen_text(15, 6, 68);
    console.set_clock(console.now() + 1s);
  };
  solve();
  EXPECT_EQ(notice.substr(0, notice.find_last_not_of(' ') + 1), c.notice);
  EXPECT_EQ(fs::exists(solve_file_of_ab(dir.path() / "state")), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, NoticeFitTest,
    ::testing::Values(
        NoticeCase{"a full disk", [](const fs::path&) { save_calls().openat = enospc_openat; },
                   " Solve not kept: No space left on device.", false},
        NoticeCase{"a loop of links on the way",
                   [](const fs::path& state) {
                     fs::create_directories(state.parent_path());
                     fs::create_directory_symlink("loop", state.parent_path() / "loop");
                     setenv("XDG_STATE_HOME", (state.parent_path() / "loop" / "state").c_str(), 1);
                   },
                   " Solve not kept: Too many levels of symbolic links.", false},
        NoticeCase{"a folder that cannot be synced",
                   [](const fs::path&) { save_calls().fsync = dir_eio_fsync; },
                   " Solve written, but it may not survive a power loss.", true}));

// --- Files a kept solve names ----------------------------------------------------------------

// F7 after /R replaces the file a solve names only while it loads as a quote file; otherwise
// the quote takes a new number, and the hint line says why.
struct NamedFileCase {
  const char* what;
  const char* name;
  std::optional<std::string> content;  // nothing: no file there
  bool replaced;
};

std::ostream& operator<<(std::ostream& os, const NamedFileCase& c) { return os << c.what; }

class NamedFileTest : public AssistTest, public ::testing::WithParamInterface<NamedFileCase> {};

TEST_P(NamedFileTest, IsReplacedOnlyWhileItIsAQuoteFile) {
  const NamedFileCase& c = GetParam();
  fs::create_directories("etc");
  const fs::path named = dir.path() / "etc" / c.name;
  if (c.content) write_file(named, *c.content);
  SolveRecord r = odd_record();
  r.name = c.name;
  r.file = named.string();
  std::transform(r.name.begin(), r.name.end(), r.name.begin(), ::toupper);
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  write_file(path, encode_solve(r));
  std::string hint;
  console.on_key_wait = [&](const pc::ScreenMemory&) { hint = screen_text(13, 19, 54); };
  console.push({kF7, kEnter, kEsc});
  ASSERT_EQ(run_program({"/R"}), 0) << console.stderr_text();
  hint.erase(hint.find_last_not_of(' ') + 1);
  if (c.replaced) {
    EXPECT_EQ(read_file(named).substr(kDescLength + 1, 6), " uryyb");
    EXPECT_FALSE(fs::exists("KORVANEX.001"));
    EXPECT_EQ(hint, " Press ESC to end, HOME to Solve another.");
    return;
  }
  if (c.content) EXPECT_EQ(read_file(named), *c.content);
  EXPECT_EQ(fs::exists(named), c.content.has_value());
  EXPECT_EQ(read_file("KORVANEX.001").substr(kDescLength + 1, 6), " uryyb");
  EXPECT_EQ(hint, " " + r.name + " is no quote file: saved as KORVANEX.001.");
}

INSTANTIATE_TEST_SUITE_P(
    Named, NamedFileTest,
    ::testing::Values(NamedFileCase{"a quote file", "quote.q", quote_file("old", {"ab"}), true},
                      NamedFileCase{"another file", "passwd",
                                    std::string("root:x:0:0:root:/root:/bin/bash\n"), false},
                      NamedFileCase{"a file that is gone", "GONE.Q", std::nullopt, false}));

// --- Two runs --------------------------------------------------------------------------------

// The first run in a child process until its script reaches its gate (a key wait with one key
// left), then the second here, then the first to its end. True when the first ended with 0.
bool two_runs(const std::function<int(const std::function<void()>&)>& first,
              const std::function<void()>& second) {
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(go[1]);
    int status = 100;
    try {
      status = first([&] {
        char c = 'r';
        [[maybe_unused]] ssize_t told = write(ready[1], &c, 1);
        [[maybe_unused]] ssize_t heard = read(go[0], &c, 1);
      });
    } catch (...) {
    }
    _exit(status);
  }
  close(ready[1]);
  close(go[0]);
  char c = 0;
  const bool gated = read(ready[0], &c, 1) == 1;
  if (gated) second();
  [[maybe_unused]] ssize_t told = write(go[1], "g", 1);
  close(ready[0]);
  close(go[1]);
  int status = 0;
  return gated && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The solve files of the solves folder, by name, decoded.
std::map<std::string, SolveRecord> kept_records(const fs::path& solves) {
  std::map<std::string, SolveRecord> out;
  for (const auto& e : fs::directory_iterator(solves))
    if (auto r = decode_solve(read_file(e.path()))) out[e.path().filename()] = *r;
  return out;
}

std::string letters_of(const SolveRecord& r) { return {r.letters[0], r.letters[1]}; }

// Run A assigns X and Q, run B types the same quote and assigns W: each keeps its own, B's in a
// new file, which --solves lists, and B is told.
TEST_F(AssistTest, TwoRunsOnOneQuoteKeepEachTheirOwn) {
  std::string told;
  ASSERT_TRUE(two_runs(
      [&](const std::function<void()>& gate) {
        console.push_text("ab");
        console.push(kHome);
        console.push_text("x");
        console.push(kDown);
        console.push_text("q");
        console.push({kDown, kEsc});
        console.on_key_wait = [&](const pc::ScreenMemory&) {
          console.set_clock(console.now() + 1s);
          if (console.keys_left() == 1) gate();
        };
        return rerun({"/A"});
      },
      [&] {
        console.push_text("ab");
        console.push(kHome);
        console.push_text("w");
        console.push(kEsc);
        console.on_key_wait = [&](const pc::ScreenMemory&) {
          const std::string hint = screen_text(13, 19, 42);
          if (hint.starts_with(" Open")) told = hint;
          console.set_clock(console.now() + 1s);
        };
        EXPECT_EQ(rerun({"/A"}), 0);
      }));
  EXPECT_EQ(told, " Open in another run: kept as a new solve.");
  const auto kept = kept_records(solves());
  ASSERT_EQ(kept.size(), 2u);
  const std::string own = solve_name_for(kept.begin()->second.rows);
  ASSERT_TRUE(kept.count(own) && kept.count(own + ".2"));
  EXPECT_EQ(letters_of(kept.at(own)), "XQ");
  EXPECT_EQ(letters_of(kept.at(own + ".2")), "W ");
  auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  EXPECT_EQ(std::count(listed->out.begin(), listed->out.end(), '\n'), 2) << listed->out;
}

// Both take up the same solve; B (told at once) sets A and ends, then A sets Z and ends. A's
// solve keeps Z, B's is a new solve beside it; the one open in A cannot be forgotten meanwhile.
TEST_F(AssistTest, TwoRunsResumingOneSolveKeepEachTheirOwn) {
  SolveRecord r = odd_record();
  r.file.clear();
  r.rows = {};
  for (auto& row : r.rows) row = std::string(kRowTerminator, ' ');
  r.rows[0].replace(1, 2, "ab");
  r.letters.fill(' ');
  r.letters[0] = 'E';
  r.cursor = 0;
  const fs::path own = solve_path_for(r.rows);
  fs::create_directories(own.parent_path());
  write_file(own, encode_solve(r));
  std::string told;
  int forgot = 0;
  ASSERT_TRUE(two_runs(
      [&](const std::function<void()>& gate) {
        console.push({kDown, kUp});
        console.push_text("z");
        console.push(kEsc);
        console.on_key_wait = [&](const pc::ScreenMemory&) {
          console.set_clock(console.now() + 1s);
          if (console.keys_left() == 3) gate();
        };
        return rerun({"/R"});
      },
      [&] {
        console.push(kDown);
        console.push_text("a");
        console.push(kEsc);
        console.on_key_wait = [&](const pc::ScreenMemory&) {
          if (told.empty()) told = screen_text(13, 19, 42);
        };
        EXPECT_EQ(rerun({"/R=1"}), 0) << console.stderr_text();
        const std::vector<KeptSolve> listed = kept_solves();
        for (std::size_t n = 0; n < listed.size(); ++n)
          if (listed[n].name == own.filename()) {
            auto refused = unix_options_of({"--forget", std::to_string(n + 1)});
            forgot = refused->status;
            EXPECT_EQ(refused->err, "korvanex: solve " + std::to_string(n + 1) +
                                        " is open in another run; it is left as it is\n");
          }
      }));
  EXPECT_EQ(told, " Open in another run: kept as a new solve.");
  EXPECT_EQ(forgot, 1);
  const auto kept = kept_records(solves());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(letters_of(kept.at(own.filename())), "Z ");
  EXPECT_EQ(letters_of(kept.at(own.filename().string() + ".2")), "EA");
}

// Whatever the run believes it wrote, its end writes what differs from the file.
TEST_F(AssistTest, AnEndWritesWhatDiffersFromTheFile) {
  SolveRecord r = odd_record();
  r.file.clear();
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  write_file(path, encode_solve(r));
  SolveRecord other = r;
  other.letters['u' - 'a'] = 'Q';
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    write_file(path, encode_solve(other));  // as another program might
  };
  console.push({kDown, kEsc});
  EXPECT_EQ(run_program({"/R"}), 0);
  auto kept = decode_solve(read_file(path));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->letters, r.letters);
}

// A solve file that became a link is listed as refused, with its reason.
TEST_F(AssistTest, ASolveFileThatBecameALinkIsListedAsRefused) {
  SolveRecord r = odd_record();
  r.file.clear();
  const fs::path path = solve_path_for(r.rows);
  fs::create_directories(path.parent_path());
  write_file(path, encode_solve(r));
  ASSERT_EQ(unix_options_of({"--solves"})->status, 0);
  fs::remove(path);
  fs::create_symlink("/etc/passwd", path);
  auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->out.starts_with("1\t(refused)\tthe solve file is a link\t\t")) << listed->out;
  EXPECT_EQ(rerun({"/R"}), 1);
  EXPECT_EQ(console.stderr_text(), "Cannot resume: the solve file is a link (" + path.string() +
                                       "); it is left as it is.\n");
}

// --- The screen follows the core -------------------------------------------------------------

// The screen draws only what changed after each key, so what it shows must never drift from the
// puzzle: at every wait of the solving screen, over a long run of keys, with and without /A.
class ScreenFollowsTest : public AssistTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenFollowsTest, QuoteSlotsStripAndHighlightAfterEveryKey) {
  assist_mode = GetParam();
  open_screens();
  set_quote(0, "the quick brown fox jumps over the lazy dog");
  set_quote(3, "pack my box with five dozen liquor jugs");
  std::mt19937 random(4711);
  const std::uint16_t keys[] = {kDown,  kUp, kLeft, kRight,     kPgUp, kPgDn,
                                kSpace, kF3, kF2,   kBackspace, kEnd,  kF10};
  for (int i = 0; i < 1500; ++i) {
    if (random() % 3 != 0) {
      console.push_text(std::string(1, static_cast<char>('a' + random() % 26)));
      continue;
    }
    const std::uint16_t key = keys[random() % std::size(keys)];
    console.push(key);
    if (key == kF2 && assist_mode) console.push(kEnter);  // closes the analysis
    if (key == kF10) {
      // The editor: a letter over line 1, column 3, and back to solving.
      console.push({kRight, kRight});
      console.push_text(std::string(1, static_cast<char>('a' + random() % 26)));
      console.push(kHome);
    }
  }
  int checks = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& screen) {
    if (screen_text(4, 28, 24) != "<      Solve Quote     >") return;  // the editor or F2
    int current = -1;
    for (int l = 0; l < kLetterCount; ++l)
      if (screen.cursor_row == 17 + l % 4 && screen.cursor_col == 15 + 9 * (l / 4)) current = l;
    ASSERT_GE(current, 0);
    for (int r = 0; r < kQuoteLines; ++r) {
      const std::size_t n = std::min<std::size_t>(std::strlen(quote[r]), 66);  // the interior
      ASSERT_EQ(screen_text(6 + r, 7, static_cast<int>(n)), std::string(quote[r], n)) << r;
      for (std::size_t k = 0; k < n; ++k) {
        const char c = quote[r][k];
        const bool lit = assist_mode && (c == 'a' + current || (c != ' ' && c == abc[current]));
        ASSERT_EQ(attr_at(6 + r, 7 + static_cast<int>(k)), lit ? 0x30 : 0x17) << r << "," << k;
      }
    }
    for (int l = 0; l < kLetterCount; ++l)
      ASSERT_EQ(slot_shown(static_cast<char>('a' + l)), abc[l]);
    ASSERT_EQ(strip(), the_puzzle.unused_letters());
    ++checks;
  };
  solve();
  EXPECT_GT(checks, 600);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenFollowsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Assist" : "Plain"; });

// --- Mouse -----------------------------------------------------------------------------------

// Where the cursor rests after each event: the cipher letter whose assignment column holds it.
TEST_F(AssistTest, ClicksSelectLettersAndTheWheelMovesTheCursor) {
  using M = pc::MouseEvent;
  open_screens();
  set_quote(0, "qeq eq zz");
  console.push_text("t");  // e := T, so the quote shows "qTq Tq zz"
  struct Step {
    M event;
    char want;
  };
  const Step steps[] = {
      {{M::Action::kPress, M::Button::kLeft, 17, 45}, 'q'},      // q's entry, its first cell
      {{M::Action::kRelease, M::Button::kLeft, 17, 18}, 'q'},    // a release selects nothing
      {{M::Action::kPress, M::Button::kLeft, 17, 25}, 'e'},      // e's entry, its last cell
      {{M::Action::kPress, M::Button::kLeft, 6, 15}, 'z'},       // a cipher letter of the quote
      {{M::Action::kPress, M::Button::kLeft, 6, 9}, 'e'},        // T in the quote: e holds it
      {{M::Action::kPress, M::Button::kLeft, 17, 17}, 'e'},      // a separator
      {{M::Action::kPress, M::Button::kLeft, 18, 9}, 'e'},       // b does not occur
      {{M::Action::kPress, M::Button::kLeft, 6, 11}, 'e'},       // a space of the quote
      {{M::Action::kPress, M::Button::kRight, 17, 45}, 'e'},     // not the left button
      {{M::Action::kWheelDown, M::Button::kNone, 10, 10}, 'q'},  // on from e to q
      {{M::Action::kWheelDown, M::Button::kNone, 10, 10}, 'z'},  //
      {{M::Action::kWheelDown, M::Button::kNone, 10, 10}, 'e'},  // round past z
      {{M::Action::kWheelUp, M::Button::kNone, 10, 10}, 'z'},    // and back
  };
  for (const Step& s : steps) console.push_mouse(s.event);
  console.push_text("x");  // assigned to the letter the events left selected
  console.push(kF2);       // the analysis reads keys only: a click there is not for the screen
  console.push_mouse({M::Action::kPress, M::Button::kLeft, 17, 45});
  console.push(kEnter);
  std::vector<char> seen;
  console.on_key_wait = [&](const pc::ScreenMemory& screen) {
    char at = '?';
    for (int l = 0; l < kLetterCount; ++l)
      if (screen.cursor_row == 17 + l % 4 && screen.cursor_col == 9 + 9 * (l / 4) + 6)
        at = static_cast<char>('a' + l);
    seen.push_back(at);
  };
  solve();
  // The screen is shown before each input is read: at the start, after T, after each event.
  std::string want = "ee";
  for (const Step& s : steps) want += s.want;
  want += "zzz";  // after X, under the analysis window, after it
  EXPECT_EQ(std::string(seen.begin(), seen.end()), want);
  EXPECT_EQ(line(1).substr(0, 9), "qTq Tq XX");
  EXPECT_FALSE(console.mouse_reporting()) << "off when the screen closes";
}

// --- Without /A ------------------------------------------------------------------------------

TEST_F(AssistTest, PlainModeHasNoneOfIt) {
  assist_mode = false;
  open_screens();
  set_quote(0, "ab");
  console.push_text("x");
  console.push({kF2, kBackspace});
  std::vector<std::string> screens;
  console.on_key_wait = [&](const pc::ScreenMemory& s) { screens.push_back(dump_screen(s)); };
  solve();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[1], screens[2]) << "F2 does nothing";
  EXPECT_EQ(screens[2], screens[3]) << "Backspace only redraws";
  EXPECT_EQ(line(1).substr(0, 2), "Xb") << "Backspace undoes nothing";
  EXPECT_EQ(marks(1, 2, 0x30), "..");
  EXPECT_FALSE(fs::exists(dir.path() / "state"));
}

}  // namespace
