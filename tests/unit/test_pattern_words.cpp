// Pattern words on the analysis window's further pages, the word list behind them, and quotes in
// five-letter groups.
#include "assist_fixture.h"
#include "puzzle/assist_patterns.h"
#include "quotefile_fixture.h"
#include "screen_dump.h"
#include "words/pattern_pages.h"
#include "words/word_list.h"

namespace {

using namespace bios;
using namespace assist_test;
using words::WordList;

// The key that opens the analysis window in the tests below.
constexpr std::uint16_t kF2 = function_key(2);

// Proper nouns, abbreviations and lone letters but "a" and "I" are left out.
constexpr const char* kFixtureWords =
    "A\nABC\nI\nI'm\nParis\na\nb\nit's\nten\ntent\ntest\nthat\nthe\ntoot\ntot\nwho's\n";

// Builds the table of assigned letters, indexed by cipher letter from 'a', with a space for each
// one unassigned. Every pair takes four characters, the last one included, so "y=E " needs its
// closing space: the loop steps by four and looks for the end only where a pair would start.
// Cipher letters must be lower case to give a valid index.
words::Letters letters_of(const char* pairs) {  // "q=H e=T"
  words::Letters l;
  l.fill(' ');
  for (const char* p = pairs; *p != '\0'; p += 4) l[static_cast<std::size_t>(p[0] - 'a')] = p[2];
  return l;
}

// Gives each test its own directory with the fixture words in a file, written before the test body
// runs. Tests construct their own WordList from path(), so each decides how the file is read.
class WordListTest : public ::testing::Test {
 protected:
  void SetUp() override { quotefile_test::write_file(dir.path() / "words", kFixtureWords); }
  std::string path() const { return (dir.path() / "words").string(); }
  ScratchDir dir;
};

TEST_F(WordListTest, FitsThePatternAndTheLettersAssigned) {
  WordList list(path());
  // The list is read in full before the first look-up, so every case sees all of its words.
  list.read_rest();
  const struct {
    const char* cipher;
    const char* letters;
    const char* fits;
  } cases[] = {
      {"xyzx", "", "tent test that"},
      {"xyzx", "y=E ", "tent test"},
      {"xyzx", "q=H ", "tent test"},  // H belongs to another cipher letter
      {"xyyx", "", "toot"},
      {"xyx", "", "tot"},
      {"x", "", "i a"},
      {"x'y", "", "i'm"},
      {"xy'z", "", "it's"},
      {"xyz'w", "x=W ", "who's"},
      {"xyzab", "", ""},  // Paris is a name
      {"xyzx", "x=S ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cipher) + " with " + c.letters);
    // Starts at a value no case expects, so that a call which leaves total alone is noticed.
    std::size_t total = 99;
    std::string got;
    // The limit of 20 is above the number of fits in any case, so the words returned and the total
    // must agree.
    for (const std::string& w : list.fits(c.cipher, letters_of(c.letters), 20, &total))
      got.append(got.empty() ? "" : " ").append(w);
    EXPECT_EQ(got, c.fits);
    // The words are joined by single spaces, so their number is the spaces plus one, or zero for
    // an empty result.
    EXPECT_EQ(total, got.empty()
                         ? 0
                         : static_cast<std::size_t>(std::count(got.begin(), got.end(), ' ') + 1));
  }
}

// Reads the 65-byte word file in pieces from one byte up to more than the whole file. The small
// sizes end in the middle of words, and the list must come out the same each time.
TEST_F(WordListTest, SlicesOfAnySizeReadTheSameList) {
  for (std::size_t slice : {1u, 2u, 5u, 7u, 4096u}) {
    SCOPED_TRACE(slice);
    WordList list(path());
    int slices = 0;
    while (list.read_slice(slice)) ++slices;
    EXPECT_TRUE(list.done());
    // The sixteen lines of the fixture leave twelve words.
    EXPECT_EQ(list.size(), 12u);
    std::size_t total = 0;
    // With a limit of 1 the total still counts all three fits: tent, test and that.
    list.fits("xyzx", letters_of(""), 1, &total);
    EXPECT_EQ(total, 3u) << "a word cut by a slice's end is read whole";
    // read_slice returns true while more is left to read. A slice larger than the file may finish
    // on the first call and so count none; the smaller ones need several.
    EXPECT_GE(slices, slice == 4096u ? 0 : 2);
  }
}

// A missing file ends reading at the first call, so a loop on read_slice stops at once, and
// missing() tells the reason.
TEST_F(WordListTest, NoFileIsNoList) {
  WordList list((dir.path() / "none").string());
  EXPECT_FALSE(list.read_slice());
  EXPECT_TRUE(list.done());
  EXPECT_TRUE(list.missing());
}

TEST(LetterPattern, LettersInTheOrderTheyFirstAppear) {
  EXPECT_EQ(words::letter_pattern("xyzx"), "ABCA");
  // The apostrophe stays in place and uses up no letter: d, p, o become A, B, C, and u after it is
  // D.
  EXPECT_EQ(words::letter_pattern("dpo'u"), "ABC'D");
  EXPECT_EQ(words::letter_pattern("qqq"), "AAA");
}

// --- The pages in the window -----------------------------------------------------------------

class PatternPageTest : public AssistTest {
 protected:
  // The base class sets up first, then the word list path is pointed at the fixture words. A test
  // that wants other lists sets them again before it opens the window.
  void SetUp() override {
    AssistTest::SetUp();
    quotefile_test::write_file(dir.path() / "words", kFixtureWords);
    set_word_list_path((dir.path() / "words").string());
  }
  // The window's interior, rows 4 to 14, as text.
  static std::string window(const pc::ScreenMemory& s) { return text_region(s, 3, 2, 13, 76); }
};

TEST_F(PatternPageTest, LongestFirstWithFitsAndPgUpBack) {
  open_screens();
  // The word qjnq stands twice in the quote but gets one entry on the page. With j as H it fits
  // only "that", since "tent" and "test" have E in second place.
  set_quote(0, "qjnq ujn qjnq i'x jxjq e");
  console.push({kDown, kDown, 'h'});  // j := H
  // The analysis, the repeats, the contacts, then the pattern words.
  console.push({kF2, kPgDn, kPgDn, kPgDn, kPgDn, kPgUp, kPgDn, kEsc});
  // Each different sight once: a key that changes nothing adds none.
  std::vector<std::string> shots;
  // Called when the program waits for a key, so each sight shows what the keys before it did.
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    if (shots.empty() || shots.back() != window(s)) shots.push_back(window(s));
  };
  solve();
  // The nine sights are the start, the assigned H, the analysis, repeats, contacts, patterns,
  // contacts, patterns and the closed window. The two Down keys and the idle PgDn alter no text
  // and add none.
  ASSERT_EQ(shots.size(), 9u);
  const std::string patterns =
      "═════════════════════════════< Pattern words >══════════════════════════════\n"
      " qjnq  ABCA  1                                                              \n"
      "   that: the only fit                                                       \n"
      " jxjq  ABAC  0                                                              \n"
      " ujn   ABC   1                                                              \n"
      "   the: the only fit                                                        \n"
      " i'x   A'B   1                                                              \n"
      "   i'm: the only fit                                                        \n"
      " e     A     2                                                              \n"
      "   a i                                                                      \n"
      "                                                                            \n"
      "                                                                            \n"
      "═════ PgUp, PgDn: pages   ?: look up a pattern   any other key closes ══════\n";
  EXPECT_NE(shots[2].find("Analysis of the cipher text"), std::string::npos) << shots[2];
  EXPECT_NE(shots[2].find("PgDn: repeats, contacts, pattern words"), std::string::npos) << shots[2];
  EXPECT_NE(shots[3].find("Repeated sequences"), std::string::npos) << shots[3];
  EXPECT_NE(shots[4].find("Contacts and likely vowels"), std::string::npos) << shots[4];
  EXPECT_EQ(shots[5], patterns);
  EXPECT_EQ(shots[6], shots[4]) << "PgDn on the last page stays; PgUp goes back";
  EXPECT_EQ(shots[7], patterns);
  EXPECT_EQ(shots[8], shots[1]) << "Esc closes the window";
}

// Three lists ranked: the fits ruled out by the other words dimmed, a word left with one fit
// saying so, and `?` looking up a typed pattern; Esc comes back from it.
TEST_F(PatternPageTest, RankedWithTheRuledOutDimmedAndAPatternLookedUp) {
  set_word_lists(
      {UNIT_FIXTURES "/words-small", UNIT_FIXTURES "/words-medium", UNIT_FIXTURES "/words-large"});
  open_screens();
  // The words share letters, which is what rules fits out. Were kpp "all", p would be L and pm
  // could only be "lo", making m an O, but neither "fan" nor "the" starts with O. With "too", p is
  // O, pm is "of" and mxz is "fan".
  set_quote(0, "kpp pm mxz pmxqr pm");
  console.push({kF2, kPgDn, kPgDn, kPgDn, '?'});
  console.push_text("xLL");
  console.push({kEnter, kEsc, kEsc});
  std::vector<std::string> shots;
  std::vector<std::string> dims;  // per sight, which cells of the window's row 3 are dimmed
  // Unlike the test before, this one keeps every sight, repeated or not, so the indexes below
  // follow the keys one by one.
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    shots.push_back(window(s));
    std::string d;
    // Row 6 of the screen is the fourth line of the captured window, the fits of kpp. The
    // attribute 0x38 marks a dimmed cell, and the loop covers 74 columns from column 2.
    for (int c = 2; c < 76; ++c) d += s.cells[6][c].attr == 0x38 ? 'D' : '.';
    dims.push_back(d);
  };
  // Eleven keys give twelve sights: the start, four for F2 and the pages, one for the empty field,
  // three for the typed letters, one for the result and two for the Esc keys.
  solve();
  // The field waits once for each key typed in it.
  ASSERT_EQ(shots.size(), 12u);
  EXPECT_EQ(shots[4],
            "═════════════════════════════< Pattern words >══════════════════════════════\n"
            " pmxqr  ABCDE  0                                                            \n"
            " kpp    ABB    6, 5 ruled out                                               \n"
            "   too: the only fit all add see ebb off                                    \n"
            " mxz    ABC    2, 1 ruled out                                               \n"
            "   fan: the only fit the                                                    \n"
            " pm     AB     5, 4 ruled out                                               \n"
            "   of: the only fit lo on so to                                             \n"
            "                                                                            \n"
            "                                                                            \n"
            "                                                                            \n"
            "                                                                            \n"
            "═════ PgUp, PgDn: pages   ?: look up a pattern   any other key closes ══════\n");
  // The 21 plain cells are the indent, "too: the only fit" and a space. Then come five dimmed
  // words of three letters with plain spaces between them, 19 cells, and 34 more plain ones make
  // up the 74.
  EXPECT_EQ(dims[4], std::string(21, '.') + "DDD.DDD.DDD.DDD.DDD" + std::string(34, '.'))
      << "the five ruled out";
  EXPECT_NE(shots[5].find("Pattern: "), std::string::npos) << shots[5];
  EXPECT_NE(shots[8].find("Pattern: xLL"), std::string::npos) << shots[8];
  // Takes the text up to the end of the line with "all": 78 is that line's 76 columns and the
  // newline on either side. The capitals in xLL stand for themselves, so of the six words shaped
  // ABB above only "all" fits.
  EXPECT_EQ(shots[9].substr(0, shots[9].find("\n   all") + 78),
            "════════════════════════════< Pattern look-up >═════════════════════════════\n"
            " xLL  ABB  1                                                                \n"
            "   all: the only fit                                                        \n");
  EXPECT_EQ(shots[10], shots[4]) << "Esc goes back to the pattern words";
  EXPECT_EQ(shots[11], shots[0]) << "and Esc again closes the window";
}

TEST_F(PatternPageTest, WithoutAWordListThePageSaysHowToGetOne) {
  // Replaces the path from SetUp with one where no file exists.
  set_word_list_path((dir.path() / "none").string());
  open_screens();
  set_quote(0, "qjnq ujn");
  console.push({kF2, kPgDn, kPgDn, kPgDn, kEsc});
  std::vector<std::string> shots;
  console.on_key_wait = [&](const pc::ScreenMemory& s) { shots.push_back(window(s)); };
  solve();
  // The pattern page is the fifth sight, after the start, the analysis, the repeats and the
  // contacts.
  ASSERT_GE(shots.size(), 5u);
  const std::string page = shots[4];
  EXPECT_NE(page.find("apt install wamerican"), std::string::npos) << page;
  // No count after the patterns.
  EXPECT_NE(page.find(" qjnq  ABCA" + std::string(65, ' ') + "\n"), std::string::npos) << page;
  // The pattern column ends at the eleventh cell, and 65 spaces fill the line to 76, so any count
  // would break the match.
  EXPECT_NE(page.find(" ujn   ABC " + std::string(65, ' ') + "\n"), std::string::npos) << page;
}

// Builds thirty different words, since equal ones would share an entry: the first letter runs
// through the alphabet, and the last changes from a to b after 26, so aqza is followed later by
// aqzb.
TEST_F(PatternPageTest, ManyWordsTakeMorePages) {
  std::vector<std::string> cipher;
  for (int i = 0; i < 30; ++i)
    cipher.push_back(std::string(1, static_cast<char>('a' + i % 26)) + "qz" +
                     std::string(1, static_cast<char>('a' + i / 26)));
  WordList list((dir.path() / "words").string());
  list.read_rest();
  Assignments none;
  none.fill(' ');
  // Asks for pages of at most 11 lines and 74 columns, the room inside the window's frame.
  const auto pages = pattern_pages(cipher, none, &list, 11, 74);
  std::size_t entries = 0;
  for (const auto& page : pages) {
    EXPECT_LE(page.size(), 11u);
    // A line that does not start with two spaces begins a new entry. The search is held to
    // position 0, so double spaces further along do not matter.
    for (const std::string& l : page) entries += l.rfind("  ", 0) != 0;  // fits lines are indented
  }
  EXPECT_EQ(entries, 30u);
  // Only aqza and bqzb have the pattern ABCA, which fixture words fit, so each adds a line of
  // fits. That makes 32 lines, which need three pages of 11.
  EXPECT_EQ(pages.size(), 3u);
}

TEST_F(PatternPageTest, FitsWrapOntoIndentedLines) {
  // Sixteen four-letter words of one pattern: more than one line holds.
  std::string list;
  // The last letter runs from e to t, so all four letters differ in each word and every word has
  // the pattern ABCD.
  for (char last = 'e'; last < 'e' + 16; ++last) list += std::string("abc") + last + "\n";
  quotefile_test::write_file(dir.path() / "four", list);
  WordList words((dir.path() / "four").string());
  words.read_rest();
  Assignments none;
  none.fill(' ');
  // At 40 columns a line holds seven words: the indent of 2 and seven words with six spaces
  // between them take 36, and an eighth would need 41.
  const auto pages = pattern_pages({"wxyz"}, none, &words, 11, 40);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> want = {
      "wxyz  ABCD  16",
      "  abce abcf abcg abch abci abcj abck",
      "  abcl abcm abcn abco abcp abcq abcr",
      "  abcs abct",
  };
  EXPECT_EQ(pages[0], want);
}

// --- Five-letter groups ----------------------------------------------------------------------

TEST_F(AssistTest, FiveLetterGroupsAreAnalysedAsOneRunOfLetters) {
  open_screens();
  // Seventeen letters once the spaces are dropped, and so sixteen pairs. The one doubled letter,
  // ee, exists only across the first break.
  set_quote(0, "abcde eabcd eabcd ab");
  EXPECT_TRUE(is_patristocrat());
  EXPECT_STREQ(analysis_title(), "< Five-letter groups: no word lists, pairs across groups >");
  const std::vector<std::string> want = {
      "Letters       4:ab 3:cde",
      "              ",
      "Doubled       ee:1",  // across a break
      "Pairs         ab:4 bc:3 cd:3 de:2 ea:2 da:1 ee:1",
      "English       E T A O I N S H R D L C U M W F G Y P B V K J X Q Z",
  };
  EXPECT_EQ(analysis_lines(), want);
  // PgDn turns to the repeats, read across the groups, and on past the contacts finds no
  // pattern page.
  console.push({kF2, kPgDn, kPgDn, kPgDn, kEsc});
  std::vector<std::string> windows;
  // Repeated sights are kept here, so the last PgDn, which finds no further page, shows up as a
  // second copy of the contacts.
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    windows.push_back(text_region(s, 3, 2, 6, 76));
  };
  solve();
  ASSERT_EQ(windows.size(), 6u);
  EXPECT_NE(windows[1].find("Five-letter groups"), std::string::npos) << windows[1];
  // Places count the spaces too, although sequences run across them: the second abcde starts at
  // column 8 with abcd and takes its e from column 13, after the break.
  EXPECT_EQ(windows[2],
            "═══════════════════════════< Repeated sequences >═══════════════════════════\n"
            " Repeats, across the groups: how often, and where (line:column)             \n"
            " abcde   2x 1:1 1:8                                                         \n"
            " eabcd   2x 1:7 1:13                                                        \n"
            " abcd    3x 1:1 1:8 1:14                                                    \n"
            "                                                                            \n");
  EXPECT_NE(windows[3].find("Contacts and likely vowels"), std::string::npos) << windows[3];
  EXPECT_EQ(windows[4], windows[3]) << "no pattern words after the contacts";
  EXPECT_EQ(windows[5].substr(0, 40), windows[0].substr(0, 40)) << "Esc closes the window";
}

// The cases mark out the rule: at least four groups, all of five letters but the last, which may
// be shorter and not longer, with nothing but letters in them.
TEST(Patristocrat, OnlyGroupsOfFive) {
  const struct {
    const char* quote;
    bool groups;
  } cases[] = {
      {"abcde fghij klmno pq", true},      {"abcde fghij klmno pqrst", true},
      {"abcde fghij klmno", false},         // three five-letter words are text
      {"abcde fghij klmno pqrstu", false},  // the last longer
      {"abcde fghij klm'o pqrst", false},   // an apostrophe divides words
      {"abcd fghij klmno pqrst", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quote);
    // The quote and its lengths are globals, so each case clears what the one before left. The
    // copy below brings no terminator and relies on the cleared row.
    reset_puzzle_state();
    clear_quote_rows();
    std::memcpy(&quote[0][1], c.quote, std::strlen(c.quote));
    // The text starts at column 1 of the row, and the length counts its characters without column
    // 0.
    len[0] = static_cast<int>(std::strlen(c.quote));
    EXPECT_EQ(is_patristocrat(), c.groups);
  }
}

}  // namespace
