// Puzzles the program makes, solved on the solving screen: the solved line with its time and
// bell, the record kept and listed, /R of a solved puzzle, the day's puzzle taken up again, the
// notices of a full set of letters, and the arguments and collections that give no puzzle.
#include <ctime>
#include <map>

#include "assist_fixture.h"
#include "puzzle/assist_patterns.h"
#include "puzzlemaker/puzzlemaker.h"
#include "puzzlemaker_fixture.h"
#include "quotefile_fixture.h"
#include "solvefile/solvefile.h"

namespace {

using namespace bios;
using namespace assist_test;
using namespace std::chrono_literals;
using quotefile_test::read_file;
namespace pm = puzzlemaker;

constexpr int kHintRow = 13;  // the quote window's interior row 8 on the screen

// The fixture's one entry that makes a puzzle, and its letters as the quote shows them solved.
const std::string kAnswer =
    "TEN YEARS OF REJECTION SLIPS IS NATURE'S WAY OF TELLING YOU TO STOP WRITING. -- R. GEIS";

// An environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Per cipher letter the plaintext letter, from the cipher text set against the answer.
std::map<char, char> key_of(const std::string& cipher, const std::string& answer) {
  std::map<char, char> key;
  std::string plain_letters;
  for (char c : answer)
    if (c >= 'A' && c <= 'Z') plain_letters += c;
  std::size_t i = 0;
  for (char c : cipher)
    if (c >= 'a' && c <= 'z') key[c] = plain_letters.at(i++);
  return key;
}

class MadePuzzleTest : public AssistTest {
 protected:
  void SetUp() override {
    AssistTest::SetUp();
    assist_mode = false;  // the arguments turn it on
  }

  // Keys that give every tallied letter, in the tally's order, the letter `key` names, going
  // Down after each; `wrong` swaps the first two.
  void push_letters(std::map<char, char> key, bool wrong = false) {
    if (wrong) std::swap(key.begin()->second, std::next(key.begin())->second);
    for (auto [cipher, plain] : key) {
      console.push_text(std::string(1, static_cast<char>(plain - 'A' + 'a')));
      console.push(kDown);
    }
  }

  static std::string hint_line() { return screen_text(kHintRow, 7, 66); }
  // The quote's cipher text as the screen shows it, rows joined by a space.
  static std::string cipher_shown() {
    std::string text;
    for (int r = 0; r < kQuoteLines; ++r) {
      const std::string row = trimmed(screen_text(6 + r, 8, 64));
      if (!row.empty()) text += (text.empty() ? "" : " ") + row;
    }
    return text;
  }

  int run_fresh(std::vector<std::string> args) {
    restart();
    assist_mode = false;
    return run_program(std::move(args));
  }

  puzzlemaker_test::Scratch scratch;
  // A collection in which one entry of five makes a puzzle.
  const std::string collection =
      scratch
          .write("quotes",
                 puzzlemaker_test::file_of({puzzlemaker_test::kBackspaced, puzzlemaker_test::kGeis,
                                            puzzlemaker_test::kUnsigned, puzzlemaker_test::kBrief,
                                            puzzlemaker_test::kLong}))
          .string();
  Env quotes{"KORVANEX_QUOTES", collection};
};

// Solved through the console: the time with the long pause cut to a minute, one bell, the
// record marked solved and listed so, F7 writing the cipher text, /R showing it solved again.
TEST_F(MadePuzzleTest, SolvedWithItsTimeKeptAndResumedSolved) {
  int waits = 0, bells_when_solved = -1;
  std::string cipher, hint_when_solved;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    ++waits;
    if (waits == 1) {
      cipher = cipher_shown();
      push_letters(key_of(cipher, kAnswer));
      console.push({kF7, kEnter, kEsc});
      console.set_clock(console.now() + 65s);  // a pause: counted as one minute
    } else if (waits == 2) {
      console.set_clock(console.now() + 12s);
    }
    if (cipher_shown() == kAnswer && hint_when_solved.empty()) {
      hint_when_solved = hint_line();
      bells_when_solved = console.bells();
    }
  };
  ASSERT_EQ(run_program({"/n"}), 0) << console.stderr_text();
  EXPECT_EQ(trimmed(hint_when_solved), "Solved in 1:12.");
  EXPECT_EQ(bells_when_solved, 1);
  // F7 saved the quote as typed: the cipher text.
  EXPECT_EQ(read_file("KORVANEX.001").substr(kDescLength + 1 + 1, 20), cipher.substr(0, 20));

  const std::vector<KeptSolve> kept = kept_solves();
  ASSERT_EQ(kept.size(), 1u);
  KeptSolve problem;
  const std::optional<SolveRecord> record = read_kept_solve(kept[0].name, problem);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->solved);
  EXPECT_EQ(record->clock_ms, 72000);
  const auto made = pm::decode(record->puzzle);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, pm::Kind::kAristocrat);
  EXPECT_EQ(made->answer_rows[0].substr(0, 14), "TEN YEARS OF R");
  const auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->out.starts_with("1\tKORVANEX.001\t\tsolved 1:12\t")) << listed->out;

  std::string shown, quote_shown;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    shown = hint_line();
    quote_shown = cipher_shown();
  };
  console.push(kEsc);
  const int bells = console.bells();
  ASSERT_EQ(run_fresh({"/R"}), 0) << console.stderr_text();
  EXPECT_EQ(trimmed(shown), "Solved in 1:12.");
  EXPECT_EQ(quote_shown, kAnswer);
  EXPECT_EQ(console.bells(), bells) << "the bell rang when it was solved, not again";
}

// A made puzzle whose cipher text F10 changed is a typed quote from then on: its answer no longer
// fits, so its record keeps no puzzle and --solves lists it as typed.
TEST_F(MadePuzzleTest, ChangedInTheEditorItIsATypedQuote) {
  console.push({kF10, kSpace, kHome, 'e', kEsc});  // the first letter overwritten by a space
  ASSERT_EQ(run_program({"/n"}), 0) << console.stderr_text();
  const std::vector<KeptSolve> kept = kept_solves();
  ASSERT_EQ(kept.size(), 1u);
  KeptSolve problem;
  const std::optional<SolveRecord> record = read_kept_solve(kept[0].name, problem);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->puzzle, "");
  EXPECT_FALSE(kept[0].made);
}

// A full set of letters is told once as the letters come to it: for a made puzzle that some are
// wrong, for a typed quote only that every letter has one; without /A nothing is told.
TEST_F(MadePuzzleTest, EveryLetterAssignedIsToldOnceAsTheLettersComeToIt) {
  // The typed quote: the fixture's puzzle enciphered here.
  pm::Rng rng(3);
  const auto quotation = std::get<pm::Quotation>(pm::to_quotation(puzzlemaker_test::kGeis));
  const pm::MadePuzzle typed = pm::encipher(quotation, pm::Kind::kAristocrat, pm::random_key(rng));
  struct Case {
    std::vector<std::string> args;
    std::string told;
  };
  for (const Case& c : {Case{{"/N"}, "Every letter is assigned, but not all are right."},
                        Case{{"/A"}, "Every letter is assigned."}, Case{{}, ""}}) {
    SCOPED_TRACE(c.args.empty() ? "plain" : c.args[0]);
    std::vector<std::string> hints;
    bool solving = false;
    console.on_key_wait = [&](const pc::ScreenMemory&) {
      if (solving) {
        hints.push_back(trimmed(hint_line()));
        console.set_clock(console.now() + 3s);  // a notice has ended by the next key
        return;
      }
      if (screen_text(4, 28, 24) != "<      Solve Quote     >") return;
      solving = true;
      push_letters(key_of(cipher_shown(), kAnswer), true);  // two letters swapped
      console.push(kSpace);     // the last letter taken back: not every letter has one
      console.push_text("zz");  // another given, and all of them have one again; then again
      console.push({kDown, kEsc});
    };
    if (c.args != std::vector<std::string>{"/N"}) {
      for (const std::string& row : typed.cipher_rows) {
        console.push_text(row);
        console.push(kEnter);
      }
      console.push(kHome);
    }
    ASSERT_EQ(run_fresh(c.args), 0) << console.stderr_text();
    ASSERT_TRUE(solving);
    const auto told = std::count(hints.begin(), hints.end(), c.told);
    EXPECT_EQ(told, c.told.empty() ? 0 : 2) << ::testing::PrintToString(hints);
    EXPECT_EQ(std::count(hints.begin(), hints.end(), trimmed(kSolveHint)),
              static_cast<std::ptrdiff_t>(hints.size()) - told);
  }
}

// The day's puzzle is the same all day, and started again takes up its kept solve.
TEST_F(MadePuzzleTest, TheDaysPuzzleStartedAgainGoesOn) {
  std::string fresh, first, again;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (fresh.empty()) fresh = screen_text(6, 8, 64);
    first = screen_text(6, 8, 64);
  };
  console.push_text("q");
  console.push(kEsc);
  ASSERT_EQ(run_program({"/D"}), 0) << console.stderr_text();
  console.on_key_wait = [&](const pc::ScreenMemory&) { again = screen_text(6, 8, 64); };
  console.push(kEsc);
  ASSERT_EQ(run_fresh({"/d"}), 0) << console.stderr_text();
  EXPECT_EQ(again, first) << "the letter assigned shows again";
  EXPECT_NE(first.find('Q'), std::string::npos) << first;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const pm::Date today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  const auto listed = unix_options_of({"--solves"});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(
      listed->out.starts_with("1\t(puzzle)\tPuzzle of the day, " + pm::date_text(today) + "\t1/"))
      << listed->out;
  std::string next;
  console.on_key_wait = [&](const pc::ScreenMemory&) { next = screen_text(6, 8, 64); };
  console.push(kEsc);
  ASSERT_EQ(run_fresh({"/D=" + pm::date_text(pm::next_day(today))}), 0);
  EXPECT_NE(next.substr(0, 20), std::string(20, ' '));
  EXPECT_NE(next, fresh) << "another day, another puzzle";
}

// What gives no puzzle ends the run before the screen, with status 1 and what to do.
TEST_F(MadePuzzleTest, NoPuzzleEndsTheRunWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string quotes;  // KORVANEX_QUOTES, unset when empty
    std::string says;
  };
  // No fortune files where Debian puts them, and no word list.
  const std::string empty = (scratch.path() / "empty").string();
  std::filesystem::create_directory(empty);
  for (const Case& c :
       {Case{{"/N"},
             "",
             "no fortune files in " + empty + " to make a puzzle from: apt install fortunes-min"},
        Case{{"/D"}, empty, "KORVANEX_QUOTES (" + empty + ") holds no quotation"},
        Case{{"/N=K2"}, collection, "apt install wamerican"},
        Case{{"/N=K5"}, collection, "/N=K5 names no kind of puzzle"},
        Case{{"/n="}, collection, "/n= names no kind of puzzle"},
        Case{{"/D=2027-02-29"}, collection, "/D=2027-02-29 names no day"},
        Case{{"/P=AAAA"}, collection, "/P=AAAA is not the id of a puzzle"}}) {
    SCOPED_TRACE(c.args[0]);
    restart();
    assist_mode = false;
    set_fortune_folder(empty);
    set_word_list_path((scratch.path() / "no-words").string());
    if (c.quotes.empty())
      unsetenv("KORVANEX_QUOTES");
    else
      setenv("KORVANEX_QUOTES", c.quotes.c_str(), 1);
    EXPECT_EQ(run_program(c.args), 1);
    EXPECT_NE(console.stderr_text().find(c.says), std::string::npos) << console.stderr_text();
    EXPECT_FALSE(console.started());
  }
}

// A made puzzle's record comes back whole; one whose rows are not its cipher text, or whose
// lines are wrong, is damaged.
TEST(SolveFile, AMadePuzzlesLinesComeBackOrAreRefused) {
  pm::Rng rng(7);
  const pm::Quotation q{{"ONE LINE OF A QUOTE, LONG ENOUGH TO MAKE A PUZZLE OF IT", "-- X"}, 1};
  pm::MadePuzzle made = pm::encipher(q, pm::Kind::kAristocrat, pm::random_key(rng));
  cryptoquote::Puzzle p;
  pm::put_into(made, p);
  SolveRecord r;
  r.name = kBlankQuoteName;
  r.rows = p.typed_rows();
  r.letters.fill(' ');
  r.puzzle = pm::encode(made);
  r.clock_ms = 252000;
  r.solved = true;
  r.history = {r.letters};
  const std::string text = encode_solve(r);
  auto back = decode_solve(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(back->puzzle, r.puzzle);
  EXPECT_EQ(back->clock_ms, 252000);
  EXPECT_TRUE(back->solved);
  EXPECT_EQ(back->history.size(), 1u);

  struct Damage {
    const char* what;
    std::string from, to;
    int line;
  };
  const std::string first_row = r.rows[0].substr(1, 5);
  for (const Damage& d : {Damage{"rows of another cipher text", first_row, "zzzzz", 14},
                          Damage{"an id that is not one", "puzzle B", "puzzle !", 14},
                          Damage{"no clock", "clock 252000\n", "", 15},
                          Damage{"a clock that is no number", "clock 252000", "clock 4:12", 15},
                          Damage{"solved said otherwise", "solved\n", "solved yes\n", 16}}) {
    SCOPED_TRACE(d.what);
    std::string bad = text;
    const auto at = bad.find(d.from);
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, d.from.size(), d.to);
    int line = 0;
    EXPECT_FALSE(decode_solve(bad, &line)) << bad;
    EXPECT_EQ(line, d.line);
  }
}

}  // namespace
