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

constexpr std::uint16_t kF2 = function_key(2);

// Proper nouns, abbreviations and lone letters but "a" and "I" are left out.
constexpr const char* kFixtureWords =
    "A\nABC\nI\nI'm\nParis\na\nb\nit's\nten\ntent\ntest\nthat\nthe\ntoot\ntot\nwho's\n";

words::Letters letters_of(const char* pairs) {  // "q=H e=T"
  words::Letters l;
  l.fill(' ');
  for (const char* p = pairs; *p != '\0'; p += 4) l[static_cast<std::size_t>(p[0] - 'a')] = p[2];
  return l;
}

class WordListTest : public ::testing::Test {
 protected:
  void SetUp() override { quotefile_test::write_file(dir.path() / "words", kFixtureWords); }
  std::string path() const { return (dir.path() / "words").string(); }
  ScratchDir dir;
};

TEST_F(WordListTest, FitsThePatternAndTheLettersAssigned) {
  WordList list(path());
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
    std::size_t total = 99;
    std::string got;
    for (const std::string& w : list.fits(c.cipher, letters_of(c.letters), 20, &total))
      got.append(got.empty() ? "" : " ").append(w);
    EXPECT_EQ(got, c.fits);
    EXPECT_EQ(total, got.empty()
                         ? 0
                         : static_cast<std::size_t>(std::count(got.begin(), got.end(), ' ') + 1));
  }
}

TEST_F(WordListTest, SlicesOfAnySizeReadTheSameList) {
  for (std::size_t slice : {1u, 2u, 5u, 7u, 4096u}) {
    SCOPED_TRACE(slice);
    WordList list(path());
    int slices = 0;
    while (list.read_slice(slice)) ++slices;
    EXPECT_TRUE(list.done());
    EXPECT_EQ(list.size(), 12u);
    std::size_t total = 0;
    list.fits("xyzx", letters_of(""), 1, &total);
    EXPECT_EQ(total, 3u) << "a word cut by a slice's end is read whole";
    EXPECT_GE(slices, slice == 4096u ? 0 : 2);
  }
}

TEST_F(WordListTest, NoFileIsNoList) {
  WordList list((dir.path() / "none").string());
  EXPECT_FALSE(list.read_slice());
  EXPECT_TRUE(list.done());
  EXPECT_TRUE(list.missing());
}

TEST(LetterPattern, LettersInTheOrderTheyFirstAppear) {
  EXPECT_EQ(words::letter_pattern("xyzx"), "ABCA");
  EXPECT_EQ(words::letter_pattern("dpo'u"), "ABC'D");
  EXPECT_EQ(words::letter_pattern("qqq"), "AAA");
}

// --- The pages in the window -----------------------------------------------------------------

class PatternPageTest : public AssistTest {
 protected:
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
  set_quote(0, "qjnq ujn qjnq i'x jxjq e");
  console.push({kDown, kDown, 'h'});  // j := H
  console.push({kF2, kPgDn, kPgDn, kPgUp, kPgDn, kEsc});
  // Each different sight once: a key that changes nothing adds none.
  std::vector<std::string> shots;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    if (shots.empty() || shots.back() != window(s)) shots.push_back(window(s));
  };
  solve();
  ASSERT_EQ(shots.size(), 7u);
  const std::string patterns =
      "═════════════════════════════< Pattern words >══════════════════════════════\n"
      " qjnq  ABCA  1                                                              \n"
      "   that                                                                     \n"
      " jxjq  ABAC  0                                                              \n"
      " ujn   ABC   1                                                              \n"
      "   the                                                                      \n"
      " i'x   A'B   1                                                              \n"
      "   i'm                                                                      \n"
      " e     A     2                                                              \n"
      "   i a                                                                      \n"
      "                                                                            \n"
      "                                                                            \n"
      "═════════════════ PgUp, PgDn: pages   any other key closes ═════════════════\n";
  EXPECT_NE(shots[2].find("Analysis of the cipher text"), std::string::npos) << shots[2];
  EXPECT_NE(shots[2].find("PgDn: pattern words"), std::string::npos) << shots[2];
  EXPECT_EQ(shots[3], patterns);
  EXPECT_EQ(shots[4], shots[2]) << "PgDn on the last page stays; PgUp goes back to the analysis";
  EXPECT_EQ(shots[5], patterns);
  EXPECT_EQ(shots[6], shots[1]) << "Esc closes the window";
}

TEST_F(PatternPageTest, WithoutAWordListThePageSaysHowToGetOne) {
  set_word_list_path((dir.path() / "none").string());
  open_screens();
  set_quote(0, "qjnq ujn");
  console.push({kF2, kPgDn, kEsc});
  std::vector<std::string> shots;
  console.on_key_wait = [&](const pc::ScreenMemory& s) { shots.push_back(window(s)); };
  solve();
  ASSERT_GE(shots.size(), 3u);
  const std::string page = shots[2];
  EXPECT_NE(page.find("apt install wamerican"), std::string::npos) << page;
  // No count after the patterns.
  EXPECT_NE(page.find(" qjnq  ABCA" + std::string(65, ' ') + "\n"), std::string::npos) << page;
  EXPECT_NE(page.find(" ujn   ABC " + std::string(65, ' ') + "\n"), std::string::npos) << page;
}

TEST_F(PatternPageTest, ManyWordsTakeMorePages) {
  std::vector<std::string> cipher;
  for (int i = 0; i < 30; ++i)
    cipher.push_back(std::string(1, static_cast<char>('a' + i % 26)) + "qz" +
                     std::string(1, static_cast<char>('a' + i / 26)));
  WordList list((dir.path() / "words").string());
  list.read_rest();
  Assignments none;
  none.fill(' ');
  const auto pages = pattern_pages(cipher, none, &list, 11, 74);
  std::size_t entries = 0;
  for (const auto& page : pages) {
    EXPECT_LE(page.size(), 11u);
    for (const std::string& l : page) entries += l.rfind("  ", 0) != 0;  // fits lines are indented
  }
  EXPECT_EQ(entries, 30u);
  EXPECT_EQ(pages.size(), 3u);
}

TEST_F(PatternPageTest, FitsWrapOntoIndentedLines) {
  // Sixteen four-letter words of one pattern: more than one line holds.
  std::string list;
  for (char last = 'e'; last < 'e' + 16; ++last) list += std::string("abc") + last + "\n";
  quotefile_test::write_file(dir.path() / "four", list);
  WordList words((dir.path() / "four").string());
  words.read_rest();
  Assignments none;
  none.fill(' ');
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
  // PgDn finds no pattern page: like any other key it closes the window.
  console.push({kF2, kPgDn});
  std::vector<std::string> titles;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    titles.push_back(text_region(s, 3, 2, 1, 76));
  };
  solve();
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_NE(titles[1].find("Five-letter groups"), std::string::npos) << titles[1];
  EXPECT_EQ(titles[2], titles[0]);
}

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
    reset_puzzle_state();
    clear_quote_rows();
    std::memcpy(&quote[0][1], c.quote, std::strlen(c.quote));
    len[0] = static_cast<int>(std::strlen(c.quote));
    EXPECT_EQ(is_patristocrat(), c.groups);
  }
}

}  // namespace
