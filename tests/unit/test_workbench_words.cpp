// Pattern words as values: three small word lists ranked, fits checked against each other, and
// typed patterns looked up.
#include <gtest/gtest.h>

#include <fstream>

#include "program_fixture.h"
#include "workbench_fixture.h"

namespace {

using namespace workbench;
using namespace workbench_test;

// words-small, words-medium and words-large: a few words each, some in two lists, with names,
// an abbreviation and lone letters that are no words.
RankedWords fixture_lists() {
  RankedWords words(
      {UNIT_FIXTURES "/words-small", UNIT_FIXTURES "/words-medium", UNIT_FIXTURES "/words-large"});
  words.read_rest();
  return words;
}

std::string text_of(const std::vector<RankedWords::Id>& ids, const RankedWords& words) {
  std::string out;
  for (RankedWords::Id id : ids)
    out.append(out.empty() ? "" : " ")
        .append(words.word(id))
        .append(std::to_string(words.tier(id)));
  return out;
}

TEST(RankedWords, TierFirstThenAlphabeticalEachWordOnce) {
  const RankedWords words = fixture_lists();
  ASSERT_TRUE(words.done());
  EXPECT_FALSE(words.missing());
  EXPECT_EQ(words.size(), 17u);  // Paris, USA, AB and b left out; too once
  const struct {
    const char* cipher;
    const char* letters;
    const char* fits;  // each with its tier
  } cases[] = {
      {"kpp", "", "all0 too0 add1 see1 ebb2 off2"},
      {"kpp", "p=O ", "too0"},
      {"kpp", "q=L ", "too0 add1 see1 ebb2 off2"},  // L belongs to another letter
      {"pm", "", "of0 lo1 on1 so2 to2"},
      {"x", "", "a0 i0"},
      {"x'y", "", "i'm1"},
      {"xy'z", "", "it's2"},
      {"abcde", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cipher) + " with " + c.letters);
    EXPECT_EQ(text_of(words.fits(query_for(c.cipher, letters_of(c.letters))), words), c.fits);
  }
}

TEST(RankedWords, SlicesOfAnySizeAndMissingListsReadTheSame) {
  for (std::size_t slice : {1u, 3u, 7u, 4096u}) {
    SCOPED_TRACE(slice);
    RankedWords words(
        {UNIT_FIXTURES "/words-small", UNIT_FIXTURES "/none", UNIT_FIXTURES "/words-large"});
    while (words.read_slice(slice)) {
    }
    EXPECT_TRUE(words.done());
    // A list that is not there keeps its tier number: the large list's words stay at 2.
    EXPECT_EQ(text_of(words.fits(query_for("kpp", letters_of(""))), words), "all0 too0 ebb2 off2");
  }
  RankedWords none({UNIT_FIXTURES "/none"});
  EXPECT_FALSE(none.read_slice());
  EXPECT_TRUE(none.missing());
  EXPECT_EQ(none.size(), 0u);
}

TEST(RankedWords, TwoPatternsOfOneHashStayApart) {
  // The groups are found by a hash of the pattern; these two patterns have the same one.
  ScratchDir dir;
  { std::ofstream(dir.path() / "list") << "aabacbcccaa\naabcbbdac\nzzyxyywzx\n"; }
  RankedWords words({(dir.path() / "list").string()});
  words.read_rest();
  EXPECT_EQ(text_of(words.fits(*parse_pattern("xxyzyywxz")), words), "aabcbbdac0 zzyxyywzx0");
  EXPECT_EQ(text_of(words.fits(*parse_pattern("xxyxzyzzzxx")), words), "aabacbcccaa0");
}

// A quote whose words "kpp", "pm" and "mxz" share p and m, and "pmxqr", which no list holds.
// From its three fits, mxz allows m only f (fan: the is ruled out, since pm has no fit giving m
// t); so pm keeps only "of", which leaves p only o; so kpp keeps only "too". The last step
// needs the second round.
const std::vector<std::string> kQuote = {"kpp", "pm", "mxz", "pmxqr", "pm"};

std::string summary(const std::vector<WordFits>& checked, const RankedWords& words) {
  std::string out;
  for (const WordFits& w : checked) {
    out += w.cipher + ":";
    for (std::size_t f = 0; f < w.fits.size(); ++f)
      out += std::string(" ") + (w.ruled_out[f] ? "-" : "") + std::string(words.word(w.fits[f]));
    out += " (" + std::to_string(w.left) + ")\n";
  }
  return out;
}

TEST(CrossCheck, RulesOutToAFixedPoint) {
  const RankedWords words = fixture_lists();
  const std::vector<WordFits> checked = cross_check(kQuote, letters_of(""), words);
  EXPECT_EQ(summary(checked, words),
            "pmxqr: (0)\n"
            "kpp: -all too -add -see -ebb -off (1)\n"
            "mxz: fan -the (1)\n"
            "pm: of -lo -on -so -to (1)\n");
}

TEST(CrossCheck, WordsThatLoseEveryFitFirstStopCounting) {
  // kpp and mk leave each other nothing at once (k can only be o, and no fit of kpp with k = o
  // has p as pm allows); then pm, the word left, rules out what it alone forbids.
  const RankedWords words = fixture_lists();
  EXPECT_EQ(summary(cross_check({"kpp", "pm", "mk"}, letters_of(""), words), words),
            "kpp: all too -add -see -ebb -off (2)\n"
            "pm: of lo on so to (5)\n"
            "mk: of -lo on -so -to (2)\n");
}

std::string page_text(const std::vector<PatternPage>& pages) {
  std::string out;
  for (const PatternPage& page : pages) {
    out += "--\n";
    for (const PatternLine& l : page) {
      out += l.text;
      for (const auto& [column, length] : l.dimmed)
        out += " [" + l.text.substr(column, length) + "]";
      out += "\n";
    }
  }
  return out;
}

TEST(PatternPages, CountsRuledOutDimmedAndTheOnlyFit) {
  const RankedWords words = fixture_lists();
  const std::vector<WordFits> checked = cross_check(kQuote, letters_of(""), words);
  EXPECT_EQ(page_text(pattern_pages(checked, words, 11, 74)),
            "--\n"
            "pmxqr  ABCDE  0\n"
            "kpp    ABB    6, 5 ruled out\n"
            "  too: the only fit all add see ebb off [all] [add] [see] [ebb] [off]\n"
            "mxz    ABC    2, 1 ruled out\n"
            "  fan: the only fit the [the]\n"
            "pm     AB     5, 4 ruled out\n"
            "  of: the only fit lo on so to [lo] [on] [so] [to]\n");
  // Without any list: the patterns alone.
  RankedWords none({UNIT_FIXTURES "/none"});
  none.read_rest();
  EXPECT_EQ(page_text(pattern_pages(cross_check({"pm"}, letters_of(""), none), none, 11, 74)),
            "--\npm  AB\n");
}

TEST(PatternPages, LongListsShowTwentyAndArePagedWhole) {
  // Sixty-two words of one pattern, two of them in the smaller list.
  ScratchDir dir;
  {
    std::ofstream small(dir.path() / "small"), large(dir.path() / "large");
    small << "zyx\nzyw\n";
    for (char a = 'a'; a < 'a' + 20; ++a)
      for (char b : {'w', 'x', 'y'}) large << a << b << "z\n";
  }
  RankedWords words({(dir.path() / "small").string(), (dir.path() / "large").string()});
  words.read_rest();
  const std::vector<WordFits> checked = cross_check({"qrs"}, letters_of(""), words);
  ASSERT_EQ(checked[0].fits.size(), 62u);
  const std::vector<PatternPage> overview = pattern_pages(checked, words, 11, 30);
  ASSERT_EQ(overview.size(), 1u);
  EXPECT_EQ(overview[0].front().text, "qrs  ABC  62");
  EXPECT_EQ(overview[0][1].text, "  zyw zyx awz axz ayz bwz bxz");
  EXPECT_EQ(overview[0].back().text, "  and 42 more fits");

  const std::vector<PatternPage> all = fit_pages(checked[0], words, 4, 30);
  std::size_t listed = 0;
  for (const PatternPage& page : all) {
    ASSERT_LE(page.size(), 4u);
    EXPECT_EQ(page.front().text, "qrs  ABC  62");
    for (std::size_t i = 1; i < page.size(); ++i) {
      EXPECT_LE(page[i].text.size(), 30u);
      listed += static_cast<std::size_t>(std::count(page[i].text.begin(), page[i].text.end(), 'z'));
    }
  }
  EXPECT_EQ(listed, 62u) << "every fit once, each with one z";
}

TEST(PatternLookup, TypedPatternsWithKnownLetters) {
  const struct {
    const char* typed;
    const char* pattern;  // nothing when it is refused
  } parsed[] = {
      {"xyzxE", "ABCAD"}, {"x'y", "A'B"},   {"Txx", "ABB"},   {"", nullptr},
      {"'", nullptr},     {"ab1", nullptr}, {"a b", nullptr},
  };
  for (const auto& c : parsed) {
    SCOPED_TRACE(c.typed);
    const std::optional<WordQuery> q = parse_pattern(c.typed);
    ASSERT_EQ(q.has_value(), c.pattern != nullptr);
    if (q) {
      EXPECT_EQ(q->pattern, c.pattern);
    }
  }
  const RankedWords words = fixture_lists();
  EXPECT_EQ(page_text(lookup_pages("Txx", words, 11, 74)),
            "--\nTxx  ABB  1\n  too: the only fit\n");
  EXPECT_EQ(page_text(lookup_pages("xLL", words, 11, 74)),
            "--\nxLL  ABB  1\n  all: the only fit\n");
  EXPECT_EQ(page_text(lookup_pages("xyy", words, 11, 74)),
            "--\nxyy  ABB  6\n  all too add see ebb off\n");
  EXPECT_EQ(page_text(lookup_pages("xyx", words, 11, 74)), "--\nxyx  ABA  0\n");
  EXPECT_EQ(page_text(lookup_pages("x-y", words, 11, 74)),
            "--\nA pattern is letters: lower case unknown, capitals known (xyzxE).\n");
}

}  // namespace
