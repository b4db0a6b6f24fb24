// The assist mode's quicker and safer letter work: the key window, End, / and Alt with a letter,
// the notice of a letter taken from another cipher letter, F10 and F7 keeping the letters.
#include "assist_fixture.h"
#include "quotefile_fixture.h"
#include "screen_dump.h"

namespace {

using namespace bios;
using namespace assist_test;

constexpr std::uint16_t kF4 = function_key(4);
// The high byte is the scan code 0x35 and the low byte the character '/' (0x2F), the form in which
// keys are pushed to the console.
constexpr std::uint16_t kSlash = 0x352F;

// Alt with a letter: the letter key's scan code and no character.
std::uint16_t alt(char letter) {
  // Indexed by the letter's place in the alphabet, so only 'a' to 'z' may be passed; anything else
  // reads outside the table. alt('e') takes entry 4, 0x12, and gives 0x1200, the low byte staying
  // zero.
  static constexpr std::uint8_t kScans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  return static_cast<std::uint16_t>(kScans[letter - 'a'] << 8);
}

// The cipher letter whose assignment column holds the hardware cursor.
char cursor_letter(const pc::ScreenMemory& s) {
  // The assignment columns lie 9 screen columns apart from column 15 and hold four letters each,
  // from row 17 down. The division must come before the multiplication, since it drops the
  // position inside a column: column 24, row 18 gives 9 / 9 * 4 + 1 = 5, the letter f.
  const int n = (s.cursor_col - 15) / 9 * 4 + (s.cursor_row - 17);
  return static_cast<char>('a' + n);
}

std::string hint_line(const pc::ScreenMemory& s) {
  std::string t = text_region(s, 13, 19, 1, 42);
  // The text comes back one character longer than the 42 columns asked for; dropping it lets the
  // result be compared with the bare hint.
  return t.substr(0, t.size() - 1);
}

// --- The key window --------------------------------------------------------------------------

TEST_F(AssistTest, KeyWindowShowsAKeywordAsARun) {
  open_screens();
  // A K2 key: the plaintext alphabet keyed with KEYWORD under the straight cipher alphabet.
  set_quote(0, "hijklmnopq");
  for (char p : std::string("keywordabc")) {
    console.push(static_cast<std::uint16_t>(p));
    console.push(kDown);
  }
  console.push({kF4, kEnter});
  std::vector<std::string> screens, windows;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    screens.push_back(dump_screen(s));
    windows.push_back(text_region(s, 5, 8, 10, 63));
  };
  solve();
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(windows[windows.size() - 2],
            "╔═════════════════════════< The key >═════════════════════════╗\n"
            "║ Plain    ABCDEFGHIJKLMNOPQRSTUVWXYZ                         ║\n"
            "║ Cipher   opqni     h   l  m    k j                          ║\n"
            "║                                                             ║\n"
            "║ Cipher   abcdefghijklmnopqrstuvwxyz                         ║\n"
            "║ Plain           KEYWORDABC                                  ║\n"
            "║                                                             ║\n"
            "║ Runs     A-Z: opq at A                                      ║\n"
            "║          a-z: ABC at o                                      ║\n"
            "╚════ =: partner for a missing letter   other keys close ═════╝\n");
  EXPECT_EQ(screens.back(), screens[screens.size() - 3])
      << "Enter closes it and, on the screen, changes nothing: the screen as before";
  EXPECT_EQ(std::string(abc, kLetterCount), "       KEYWORDABC         ");
}

TEST(KeyRuns, LongestRunOfLettersThatFollowInTheAlphabet) {
  const struct {
    std::string_view line;
    int start;
    std::string letters;
  } cases[] = {
      {"", 0, ""},
      {"a c e", 0, ""},           // no two adjacent
      {"xyzab", 0, "xyzab"},      // z is followed by a
      {"ab cdef", 3, "cdef"},     // a blank ends a run
      {"abxcd", 0, "ab"},         // the leftmost of equals
      {"  KLMNQRST", 2, "KLMN"},  // capitals too
      {"acegikmo", 0, ""},        // rising is not enough
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const cryptoquote::LetterRun run = cryptoquote::longest_run(c.line);
    EXPECT_EQ(run.letters, c.letters);
    if (!c.letters.empty()) {
      EXPECT_EQ(run.start, c.start);
    }
  }
}

// --- Moving the cursor -----------------------------------------------------------------------

struct MoveCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  // The cipher letter under the cursor once all the keys have acted.
  char lands_on;
  const char* letters;  // the assignments of a to e afterwards
};

class MoveTest : public AssistTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, LandsOn) {
  const MoveCase& c = GetParam();
  open_screens();
  // Without c the cursor has four stops, a, b, d and e, so the cases cover passing over an absent
  // letter as well as an assigned one.
  set_quote(0, "ab d e");  // c does not occur
  for (std::uint16_t key : c.keys) console.push(key);
  char at = 0;
  // Overwritten at every wait, so what remains is the cursor's place after the last key of the
  // case.
  console.on_key_wait = [&](const pc::ScreenMemory& s) { at = cursor_letter(s); };
  solve();
  EXPECT_EQ(at, c.lands_on);
  EXPECT_EQ(std::string(abc, 5), c.letters);
}

// End searches from the letter after the cursor: from an unassigned a it still goes to b. In
// EndSkipsAssigned a and b get X and Y, PgUp returns to a, and End passes b as assigned and c as
// absent to reach d. After / a letter only moves the cursor, which is why the assignments stay
// blank, and the letter after that assigns again.
INSTANTIATE_TEST_SUITE_P(
    Keys, MoveTest,
    ::testing::Values(MoveCase{"EndGoesToTheNextUnassigned", {kEnd}, 'b', "     "},
                      MoveCase{"EndSkipsAssigned", {'x', kDown, 'y', kPgUp, kEnd}, 'd', "XY   "},
                      MoveCase{"EndWraps", {kPgDn, kEnd}, 'a', "     "},
                      MoveCase{"EndStaysWhenAllAreAssigned",
                               {'v', kDown, 'w', kDown, 'x', kDown, 'y', kEnd},
                               'e',
                               "VW XY"},
                      MoveCase{"SlashAndALetter", {kSlash, 'd'}, 'd', "     "},
                      MoveCase{"SlashAndACapital", {kSlash, 'E'}, 'e', "     "},
                      MoveCase{"SlashToALetterNotInTheQuoteStays", {kSlash, 'c'}, 'a', "     "},
                      MoveCase{"SlashThenAnotherKeyActsAsThatKey", {kSlash, kDown}, 'b', "     "},
                      MoveCase{"ALetterAfterTheMoveAssigns", {kSlash, 'd', 't'}, 'd', "   T "},
                      MoveCase{"AltAndALetter", {alt('e')}, 'e', "     "},
                      MoveCase{"AltToALetterNotInTheQuoteStays", {kDown, alt('c')}, 'b', "     "}),
    [](const auto& info) { return info.param.name; });

// --- A letter taken from another -------------------------------------------------------------

TEST_F(AssistTest, TakingALetterIsToldAndBackspaceUndoesIt) {
  open_screens();
  set_quote(0, "mw wm");
  // The first e gives E to m, End goes on to w, and the second e takes E from m for w. One
  // Backspace must undo both halves of that.
  console.push({'e', kEnd, 'e', kBackspace});
  std::vector<std::string> hints, quotes;
  std::vector<int> bells;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    hints.push_back(hint_line(s));
    quotes.push_back(line(1).substr(0, 5));
    bells.push_back(console.bells());
  };
  solve();
  const std::string plain = " Press ESC to end, HOME to Solve another. ";
  const std::string moved = " E moved from m to w. Backspace undoes it.";
  EXPECT_EQ(hints, (std::vector<std::string>{plain, plain, plain, moved, plain}));
  EXPECT_EQ(quotes, (std::vector<std::string>{"mw wm", "Ew wE", "Ew wE", "mE Em", "Ew wE"}));
  // The count is cumulative: 1 and 1 mean one bell for the taking and none for the undoing.
  EXPECT_EQ(bells, (std::vector<int>{0, 0, 0, 1, 1}));
}

TEST_F(AssistTest, TheNoticeGoesWhenNoKeyComesInItsTime) {
  open_screens();
  set_quote(0, "mw wm");
  console.push({'e', kEnd, 'e'});
  const std::string plain = " Press ESC to end, HOME to Solve another. ";
  std::vector<std::string> hints;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    hints.push_back(hint_line(s));
    // No key until the hint is back; then Esc ends it.
    if (console.keys_left() == 0 && hints.size() > 3 && hints.back() == plain) console.push(kEsc);
  };
  solve_quote();
  EXPECT_EQ(hints, (std::vector<std::string>{plain, plain, plain,
                                             " E moved from m to w. Backspace undoes it.", plain}));
}

TEST_F(AssistTest, TheNoticeGoesInItsTimeWhileSlashWaitsForItsLetter) {
  open_screens();
  set_quote(0, "mw wm");
  // The cursor is on w when / is pressed. The notice must run out during the wait for the letter,
  // or the hook would not find the plain hint and would push nothing.
  console.push({'e', kEnd, 'e', kSlash});
  const std::string plain = " Press ESC to end, HOME to Solve another. ";
  char at = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    at = cursor_letter(s);
    // The letter after / comes only once the hint is back.
    if (console.keys_left() == 0 && hint_line(s) == plain) console.push({'m', kEsc});
  };
  solve_quote();
  EXPECT_EQ(at, 'm');
}

TEST_F(AssistTest, ThePlainModeTellsNothing) {
  assist_mode = false;
  open_screens();
  set_quote(0, "mw wm");
  // The same taking of E from m for w as in the assist mode, with Down instead of End to reach w.
  console.push({'e', kDown, 'e'});
  solve();
  EXPECT_EQ(hint_line(pc::video()), " Press ESC to end, HOME to Solve another. ");
  EXPECT_EQ(console.bells(), 0);
}

// --- F10 and F7 keep the letters -------------------------------------------------------------

TEST_F(AssistTest, ReEditingKeepsTheLettersOfCipherLettersStillThere) {
  open_screens();
  set_quote(0, "abc");
  console.push({'x', kDown, 'y', kDown, 'z'});
  // In the editor: b overwritten by a space, then Home back to solving.
  console.push({kF10, kRight, kSpace, kHome});
  console.push({kBackspace});  // the history goes on: Z taken off c
  std::vector<std::string> seen;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    // Quote and strip go into one string so that they are compared for the same moment.
    seen.push_back(line(1).substr(0, 3) + "|" + strip());
  };
  solve();
  ASSERT_GE(seen.size(), 3u);
  // This is the wait before Backspace: a and c keep X and Z, and just those two are blank in the
  // strip.
  EXPECT_EQ(seen[seen.size() - 2], "X Z|ABCDEFGHIJKLMNOPQRSTUVW Y ") << "b's Y is free again";
  EXPECT_EQ(seen.back(), "X c|ABCDEFGHIJKLMNOPQRSTUVW YZ");
  EXPECT_EQ(slot_shown('b'), ' ');
}

// The step that gave the vanished b its letter changes nothing any more: no Backspace is spent
// on it.
TEST_F(AssistTest, AfterReEditingEveryBackspaceUndoesAChangeStillSeen) {
  open_screens();
  set_quote(0, "abc");
  console.push({'x', kDown, 'y', kDown, 'z'});
  console.push({kF10, kRight, kSpace, kHome});
  // Three letters were given, but two Backspaces must be enough: the first takes Z off c, the
  // second passes over b's step and takes X off a.
  console.push({kBackspace, kBackspace});
  solve();
  EXPECT_EQ(line(1).substr(0, 3), "a c");
  EXPECT_EQ(history_size(), 0u);
}

TEST_F(AssistTest, SavingKeepsTheQuoteSolvedOnTheScreen) {
  open_screens();
  set_quote(0, "ab");
  console.push({'x', kF7});
  console.push_text("Desc");
  console.push(kEnter);
  std::vector<std::string> seen;
  // The hook also runs at the waits while the description is typed, so it would catch the cipher
  // text being put back on the screen for the saving.
  console.on_key_wait = [&](const pc::ScreenMemory&) { seen.push_back(line(1).substr(0, 2)); };
  solve();
  for (const std::string& s : seen) EXPECT_TRUE(s == "ab" || s == "Xb") << s;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "ab"), 1) << "only before the letter";
  const std::string file = quotefile_test::read_file(dir.path() / "KORVANEX.001");
  EXPECT_EQ(file.substr(0, 4), "Desc");
  // The quote follows the description field and one more byte. It is written in its cipher
  // letters, ab and not Xb, although X is assigned and shown.
  EXPECT_EQ(file.substr(kDescLength + 1, 4), " ab ");
  EXPECT_EQ(line(1).substr(0, 2), "Xb");
}

}  // namespace
