// The solving screen: movement over the tally box, assignments, the strip and the function keys.
#include <random>

#include "program_fixture.h"

namespace {

constexpr int kStripRow = 23;

class SolveTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    open_quote_screens();
  }

  void set_quote(int row, const char* text) {
    std::memcpy(&quote[row][1], text, std::strlen(text));
    len[row] = std::max(len[row], static_cast<int>(std::strlen(text)));
    count_abc();
  }

  // Runs the solving screen over the scripted keys, ended by Esc. The strip as it was at the
  // last key is kept in strip_seen, since Esc closes it.
  int solve() {
    console.push(bios::kEsc);
    auto hook = console.on_key_wait;
    console.on_key_wait = [this, hook](const pc::ScreenMemory& s) {
      strip_seen = strip();
      if (hook) hook(s);
    };
    return solve_quote();
  }
  std::string strip_seen;

  // The cipher letter whose assignment column holds the cursor.
  static char cursor_letter() {
    int row = pc::video().cursor_row - 17;
    int col = pc::video().cursor_col - 9;
    if (row < 0 || row > 3 || (col - 6) % 9 != 0) return '?';
    return static_cast<char>('a' + (col - 6) / 9 * 4 + row);
  }

  static std::string strip() { return screen_text(kStripRow, 27, 26); }
  static std::string line(int n) { return screen_text(5 + n, 8, 64); }
  static char slot_shown(char letter) {
    int n = letter - 'a';
    return static_cast<char>(pc::video().cells[17 + n % 4][9 + 9 * (n / 4) + 6].ch);
  }
};

TEST_F(SolveTest, StartScreen) {
  set_quote(0, "the cat");
  std::string strip_at_start;
  char start_letter = 0;
  int strip_attr = 0;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    strip_at_start = strip();
    start_letter = cursor_letter();
    strip_attr = attr_at(kStripRow, 25) << 8 | attr_at(kStripRow, 54);
  };
  EXPECT_EQ(solve(), kStageEnd);
  EXPECT_EQ(start_letter, 'a');
  EXPECT_EQ(strip_at_start, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(screen_text(4, 28, 24), "<      Solve Quote     >");
  EXPECT_EQ(screen_text(13, 19, 42), " Press ESC to end, HOME to Solve another. ");
  EXPECT_EQ(strip_attr, 0x3131);
  // Esc closes the strip: the background shows again.
  EXPECT_EQ(pc::video().cells[kStripRow][25].ch, ' ');
  EXPECT_EQ(kit::windows().size(), 2u);
}

TEST_F(SolveTest, HomeReturnsZero) {
  set_quote(0, "q");
  console.push(bios::kHome);
  EXPECT_EQ(solve_quote(), kStageGoOn);
  EXPECT_EQ(kit::windows().size(), 2u);
}

struct MoveCase {
  const char* letters;  // the quote
  std::vector<std::uint16_t> keys;
  char want;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) {
  os << c.letters << " keys";
  for (auto k : c.keys) os << " 0x" << std::hex << k << std::dec;
  return os << " want " << c.want;
}

class SolveMoveTest : public SolveTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SolveMoveTest, MovesToTalliedLetters) {
  set_quote(0, GetParam().letters);
  for (auto k : GetParam().keys) console.push(k);
  solve();
  EXPECT_EQ(cursor_letter(), GetParam().want);
}

using namespace bios;
const char* kAll = "abcdefghijklmnopqrstuvwxyz";

INSTANTIATE_TEST_SUITE_P(
    Keys, SolveMoveTest,
    ::testing::Values(
        MoveCase{"kmq", {}, 'k'}, MoveCase{"kmq", {kDown}, 'm'},
        MoveCase{"kmq", {kDown, kDown}, 'q'}, MoveCase{"kmq", {kDown, kDown, kDown}, 'k'},  // wraps
        MoveCase{"kmq", {kUp}, 'q'}, MoveCase{"kmq", {kPgDn}, 'q'},
        MoveCase{"kmq", {kPgDn, kPgUp}, 'k'},
        // Right on v goes to z; on w..z to a, or forward from a.
        MoveCase{"vz", {kRight}, 'z'}, MoveCase{"bvz", {kPgDn, kRight}, 'b'},
        MoveCase{"wz", {kRight}, 'w'},  // past z to a, then forward to w
        MoveCase{kAll, {kPgDn, kRight}, 'a'}, MoveCase{kAll, {kTab}, 'e'},
        MoveCase{kAll, {kCtrlRight, kCtrlRight}, 'i'},
        // Left on a..d goes to z, or back from z.
        MoveCase{kAll, {kLeft}, 'z'}, MoveCase{"ay", {kLeft}, 'y'},
        MoveCase{kAll, {kDown, kShiftTab}, 'z'}, MoveCase{kAll, {kTab, kCtrlLeft}, 'a'},
        // Keys without a meaning here leave the cursor alone.
        MoveCase{
            "kmq", {kDown, kEnd, kInsert, kDelete, 0x3F00 /* F5 */, 0x1E00 /* Alt+A */}, 'm'}));

TEST_F(SolveTest, BothCasesAssignTheCapital) {
  set_quote(0, "qeq e");
  console.push_text("e");  // the cursor starts on e
  console.push(kDown);
  console.push_text("E");  // q takes E from e
  solve();
  EXPECT_EQ(abc['e' - 'a'], ' ');
  EXPECT_EQ(abc['q' - 'a'], 'E');
  EXPECT_EQ(line(1).substr(0, 5), "EeE e");
  EXPECT_EQ(slot_shown('q'), 'E');
  EXPECT_EQ(slot_shown('e'), ' ');
}

TEST_F(SolveTest, NonLettersAssignNothingButRedraw) {
  set_quote(0, "ab");
  console.push({0x0231 /* 1 */, 0x342E /* . */, kEnter, kBackspace, 0x1F13 /* Ctrl+S */});
  solve();
  EXPECT_EQ(std::string(abc), std::string(26, ' '));
  EXPECT_EQ(line(1).substr(0, 2), "ab");
}

TEST_F(SolveTest, TakingACapitalFromAnotherLetter) {
  set_quote(0, "qxq x");
  console.push_text("e");  // q, the first tallied letter, takes E
  console.push(kDown);
  console.push_text("e");  // x := E, taken from q
  solve();
  EXPECT_EQ(abc['q' - 'a'], ' ');
  EXPECT_EQ(abc['x' - 'a'], 'E');
  EXPECT_EQ(line(1).substr(0, 5), "qEq E");
  EXPECT_EQ(slot_shown('q'), ' ');
  EXPECT_EQ(slot_shown('x'), 'E');
  EXPECT_EQ(strip()[4], ' ');
}

TEST_F(SolveTest, TypingOverAnAssignmentFreesTheOldCapital) {
  set_quote(0, "kk");
  console.push_text("eT");
  solve();
  EXPECT_EQ(line(1).substr(0, 2), "TT");
  EXPECT_EQ(strip_seen, "ABCDEFGHIJKLMNOPQRS UVWXYZ");
}

TEST_F(SolveTest, StripShowsSpacesForUsedLetters) {
  set_quote(0, "ab");
  console.push_text("e");
  console.push(kDown);
  console.push_text("t");
  solve();
  EXPECT_EQ(strip_seen, "ABCD FGHIJKLMNOPQRS UVWXYZ");
}

TEST_F(SolveTest, SpaceUndoesOrDoesNothing) {
  set_quote(0, "ab ba");
  console.push(kSpace);  // nothing assigned yet
  console.push_text("e");
  console.push(kSpace);
  solve();
  EXPECT_EQ(std::string(abc), std::string(26, ' '));
  EXPECT_EQ(line(1).substr(0, 5), "ab ba");
  EXPECT_EQ(slot_shown('a'), ' ');
  EXPECT_EQ(strip_seen, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(SolveTest, F3AndF7LeaveNoAssignment) {
  ScratchDir dir;
  for (std::uint16_t key : {kF3, kF7}) {
    set_quote(0, "ab");
    console.push_text("x");
    console.push(kDown);
    console.push_text("y");
    console.push(key);
    // After F7: the description, and a key typed while the confirmation is held, which the
    // solving screen reads afterwards; the strip is seen at the wait for the next key.
    if (key == kF7) console.push({kEnter, kRight});
    solve();
    EXPECT_EQ(std::string(abc), std::string(26, ' ')) << std::hex << key;
    EXPECT_EQ(line(1).substr(0, 2), "ab");
    EXPECT_EQ(strip_seen, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(slot_shown('a'), ' ');
    EXPECT_EQ(slot_shown('b'), ' ');
  }
}

// F7 takes back the letters and redraws the quote before the description is asked for; the
// strip is left alone until the save is over.
TEST_F(SolveTest, F7AsksForTheDescriptionOverTheQuoteAsTypedAndTheStripAsItWas) {
  ScratchDir dir;
  set_quote(0, "ab");
  console.push_text("x");
  console.push({kF7, kEnter, kRight});  // Right: a key read after the confirmation's hold
  std::string line_asked, strip_asked;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (screen_text(18, 10, 29) != "Enter Description for quote :") return;
    line_asked = line(1).substr(0, 2);
    strip_asked = strip();
  };
  solve();
  EXPECT_EQ(line_asked, "ab");
  EXPECT_EQ(strip_asked, "ABCDEFGHIJKLMNOPQRSTUVW YZ");
  EXPECT_EQ(strip_seen, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(SolveTest, F10ThenEscComesBackToSolving) {
  set_quote(0, "ab");
  console.push_text("x");
  console.push(kF10);
  console.push(kEsc);  // ends the editor, not the program
  console.push(kDown);
  console.push_text("q");
  EXPECT_EQ(solve(), kStageEnd);
  EXPECT_EQ(abc['a' - 'a'], ' ');
  EXPECT_EQ(abc['b' - 'a'], 'Q');
  EXPECT_EQ(screen_text(4, 28, 24), "<      Solve Quote     >");
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SolveTest, ReEditLeavingNoLetterKeepsKeysHarmless) {
  set_quote(0, "a");
  console.push(kF10);
  console.push(kPgUp);
  console.push_text(" ");  // the editor erases the only letter
  console.push(kHome);
  console.push({kDown, kUp, kLeft, kRight, kPgUp, kPgDn});
  console.push_text("z");
  EXPECT_EQ(solve(), kStageEnd);
  EXPECT_EQ(abc[0], 'Z');
}

TEST_F(SolveTest, UndoRestoresEveryRowByteForByte) {
  set_quote(0, "the quick brown fox");
  set_quote(6, "jumps over the lazy dog");
  std::memcpy(&quote[7][1], "spare row", 9);
  char before[kQuoteRows][kRowSize];
  std::memcpy(before, quote, sizeof quote);
  console.push_text("zyx");
  console.push(kDown);
  console.push_text("w");
  console.push(kPgDn);
  console.push_text("v");
  console.push(kF3);
  solve();
  EXPECT_EQ(std::memcmp(before, quote, sizeof quote), 0);
}

// Whatever is typed, a capital stands in at most one slot and the buffer agrees with the table.
TEST_F(SolveTest, EachCapitalInAtMostOneSlotOverRandomKeys) {
  set_quote(0, "the quick brown fox jumps over the lazy dog");
  set_quote(3, "pack my box with five dozen liquor jugs");
  std::mt19937 random(12345);
  const std::uint16_t moves[] = {kDown, kUp, kLeft, kRight, kPgUp, kPgDn, kSpace, kF3};
  int checks = 0;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    for (int p = 'A'; p <= 'Z'; ++p) ASSERT_LE(std::count(abc, abc + 26, p), 1) << char(p);
    for (int l = 0; l < 26; ++l) {
      char cipher = static_cast<char>('a' + l);
      if (abc[l] == ' ') continue;
      for (int r = 0; r < kQuoteRows; ++r)
        ASSERT_EQ(std::count(quote[r], quote[r] + 69, cipher), 0);
    }
    ++checks;
  };
  for (int i = 0; i < 2000; ++i) {
    if (random() % 3 == 0)
      console.push(moves[random() % std::size(moves)]);
    else
      console.push_text(std::string(1, static_cast<char>('a' + random() % 26)));
  }
  solve();
  EXPECT_EQ(checks, 2001);
}

}  // namespace
