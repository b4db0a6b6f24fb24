// The analysis's workbench as values: repeats, contacts and the vowel statistic of known texts.
#include <gtest/gtest.h>

#include "workbench_fixture.h"

namespace {

using namespace workbench;
using namespace workbench_test;

// "The man who does not read good books has no advantage over the man who cannot read them",
// enciphered and written in groups of five: 70 letters, two lines.
constexpr std::string_view kTwain =
    "themanwhodoesnotreadgoodbookshasnoadvantageoverthemanwhocannotreadthem";

TEST(Repeats, AcrossTheGroupsOfAPatristocratLongestFirstMaximalOnly) {
  const CipherText text = cipher_text(quote_of(in_groups(encipher(kTwain))));
  ASSERT_TRUE(text.groups);
  std::string got;
  for (const Repeat& r : find_repeats(text)) {
    got += r.letters;
    for (std::size_t at : r.at) got.append(" ").append(place_name(text, at));
    got += "\n";
  }
  // "themanwho", "notread" (across "does not read" and "cannot read"), "them" three times, "sno";
  // "zit" and "itd" are inside "zitd" as often, so not listed.
  EXPECT_EQ(got,
            "zitdqfvig 1:1 1:57\n"
            "fgzktqr 1:16 2:11\n"
            "zitd 1:1 1:57 2:20\n"
            "lfg 1:15 1:38\n");
  const std::vector<Page> pages = repeat_pages(text, find_repeats(text), 11, 74);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(joined(pages[0]),
            "Repeats, across the groups: how often, and where (line:column)\n"
            "zitdqfvig   2x 1:1 1:57\n"
            "fgzktqr     2x 1:16 2:11\n"
            "zitd        3x 1:1 1:57 2:20\n"
            "lfg         2x 1:15 1:38\n");
}

TEST(Repeats, WithinWordsOnlyWhenTheQuoteHasWords) {
  const struct {
    const char* quote;
    const char* repeats;
  } cases[] = {
      {"abcx abcy", "abc 1:1 1:6\n"},
      {"xab cyab c", ""},  // across word breaks only
      {"abcd abcd abc", "abcd 1:1 1:6\n abc 1:1 1:6 1:11\n"},
      {"ab'cd ab'cd", ""},        // an apostrophe breaks the letters too
      {"aaaa", "aaa 1:1 1:2\n"},  // overlapping occurrences count
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quote);
    const CipherText text = cipher_text(quote_of({c.quote}));
    std::string got;
    for (const Repeat& r : find_repeats(text)) {
      if (!got.empty()) got += ' ';
      got += r.letters;
      for (std::size_t at : r.at) got.append(" ").append(place_name(text, at));
      got += "\n";
    }
    EXPECT_EQ(got, c.repeats);
  }
}

TEST(Repeats, ManyPlacesWrapAndLongListsArePaged) {
  // Thirty words "abc" and "xyz" on six lines: two repeats, each with fifteen places.
  std::vector<std::string> lines;
  for (int r = 0; r < 6; ++r) lines.push_back("abc xyz abc xyz abc");
  lines.push_back("xyz");
  const CipherText text = cipher_text(quote_of(lines));
  const std::vector<Page> pages = repeat_pages(text, find_repeats(text), 4, 40);
  std::string all;
  for (const Page& p : pages) {
    ASSERT_LE(p.size(), 4u);
    for (const std::string& l : p) {
      EXPECT_LE(l.size(), 40u) << l;
      all += l + "\n";
    }
  }
  EXPECT_EQ(pages.size(), 2u) << all;
  EXPECT_EQ(pages[1][0], pages[0][0]) << "each page has the heading";
  EXPECT_NE(all.find("abc  18x 1:1 1:9 1:17 2:1 2:9 2:17 3:1\n"
                     "         3:9 3:17 4:1 4:9 4:17 5:1 5:9\n"),
            std::string::npos)
      << all;
}

TEST(Contacts, OfAKnownPatristocrat) {
  const std::vector<Contact> contacts =
      find_contacts(cipher_text(quote_of(in_groups(encipher(kTwain)))));
  ASSERT_GE(contacts.size(), 3u);
  // g (plain o) is the commonest letter: 11 times, after 7 different letters, before 8.
  EXPECT_EQ(contacts[0].letter, 'g' - 'a');
  EXPECT_EQ(contacts[0].count, 11);
  EXPECT_EQ(contacts[0].variety_before(), 7);
  EXPECT_EQ(contacts[0].variety_after(), 8);
  EXPECT_EQ(contacts[0].before['f' - 'a'], 3);
  EXPECT_EQ(contacts[1].letter, 'q' - 'a');
  EXPECT_EQ(contacts[1].variety_after(), 4);
  const std::vector<Page> pages = contact_pages(contacts, 11);
  ASSERT_EQ(pages.size(), 2u);  // 17 letters, nine a page after the heading
  EXPECT_EQ(pages[0].size(), 11u);
  EXPECT_EQ(pages[1][1], pages[0][1]);
  EXPECT_EQ(joined({pages[0][1], pages[0][2], pages[0][3]}),
            "Letter    count  before  commonest        after  commonest\n"
            "   g         11       7  f:3 g:2 i:2          8  g:2 r:2 z:2\n"
            "   q          9       7  d:2 t:2 c:1          4  f:4 r:3 l:1\n");
  for (const Page& p : pages)
    for (const std::string& l : p) EXPECT_LE(l.size(), 74u) << l;
}

TEST(Contacts, WordBreaksAreNoContacts) {
  const std::vector<Contact> contacts = find_contacts(cipher_text(quote_of({"ab ba"})));
  ASSERT_EQ(contacts.size(), 2u);
  const Contact& b = contacts[1];
  EXPECT_EQ(b.letter, 1);
  EXPECT_EQ(b.before[0], 1);
  EXPECT_EQ(b.after[0], 1);
  EXPECT_EQ(b.before[1] + b.after[1], 0) << "b and b meet only across the word break";
}

// Thoreau, Walden (1854): six lines of a real quote, in words.
const std::vector<std::string> kThoreau = {
    "i went to the woods because i wished to live deliberately,",
    "to front only the essential facts of life, and see if i",
    "could not learn what it had to teach, and not, when i came",
    "to die, discover that i had not lived. i did not wish to",
    "live what was not life, living is so dear; nor did i wish",
    "to practise resignation, unless it was quite necessary.",
};

std::string vowels_of(const cryptoquote::Puzzle& quote) {
  std::string out;
  for (int v : likely_vowels(cipher_text(quote))) out += static_cast<char>('a' + v);
  return out;
}

TEST(Vowels, EnglishVowelsComeFirstInThePlainTextAndItsCipher) {
  const std::string plain = vowels_of(quote_of(kThoreau));
  ASSERT_GE(plain.size(), 4u);
  for (char v : plain.substr(0, 4))
    EXPECT_NE(std::string("aeiou").find(v), std::string::npos) << plain;
  // The statistic reads the cipher as it reads the plain text: the same letters, enciphered.
  std::vector<std::string> cipher;
  for (const std::string& l : kThoreau) cipher.push_back(encipher(l));
  EXPECT_EQ(vowels_of(quote_of(cipher)), encipher(plain));
  // In five-letter groups, without the word breaks, the vowels still come first.
  std::string letters;
  for (const std::string& l : kThoreau)
    for (char c : l)
      if (c >= 'a' && c <= 'z') letters += c;
  std::vector<std::string> groups = in_groups(encipher(letters.substr(0, 350)));
  const std::string grouped = vowels_of(quote_of(groups));
  ASSERT_GE(grouped.size(), 4u);
  for (char v : grouped.substr(0, 4))
    EXPECT_NE(encipher("aeiou").find(v), std::string::npos) << grouped;
}

TEST(Vowels, ALineThatNeverNamesAPlaintextLetter) {
  EXPECT_EQ(vowel_line({'q' - 'a', 'j' - 'a', 'x' - 'a', 'e' - 'a'}, 20), "likely vowels: q j x e");
  EXPECT_EQ(vowel_line({'q' - 'a'}, 74),
            "likely vowels: q   (Sukhotin's method: a statistic, not a key)");
  EXPECT_EQ(vowel_line(likely_vowels(cipher_text(quote_of({"q"}))), 74),
            "likely vowels: too few letters side by side to tell");
}

TEST(CipherText, TheWordsOfTheCoreAndTheirPlaces) {
  const cryptoquote::Puzzle quote = quote_of({"  dpo'u qx,", "e"});
  const CipherText text = cipher_text(quote);
  EXPECT_EQ(text.letters, "dpouqxe");
  EXPECT_FALSE(text.groups);
  EXPECT_EQ(text.stretches.size(), 4u);  // dpo, u, qx, e
  EXPECT_EQ(place_name(text, 3), "1:7");
  EXPECT_EQ(place_name(text, 6), "2:1");
  EXPECT_EQ(occurring(text),
            LetterSet((1U << ('d' - 'a')) | (1U << ('p' - 'a')) | (1U << ('o' - 'a')) |
                      (1U << ('u' - 'a')) | (1U << ('q' - 'a')) | (1U << ('x' - 'a')) |
                      (1U << ('e' - 'a'))));
}

}  // namespace
