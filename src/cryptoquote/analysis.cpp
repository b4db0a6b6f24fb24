// The analysis of the cipher text: counts drawn from the quote as typed, for the person to
// reason from. Nothing here ever pairs a cipher letter with a plaintext letter.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "cryptoquote/cryptoquote.h"

namespace cryptoquote {

namespace {

// Splits the cipher text into words and turns counts of its letters, pairs and words into labelled
// rows of text. analysis_lines has typed_quote undo the assignments in a local copy of the rows,
// so progress in solving leaves the counts unchanged, and words_of cuts that copy into words.
// is_patristocrat decides whether these are real words or mere five-letter groups, which are
// merged into one run before counting. Tallies then pass through tokens, which ranks and formats
// them, fit, which cuts them to the row's width, and line, which adds the label.
constexpr std::size_t kLabelWidth = 14;
constexpr std::size_t kValueWidth = 60;
// Ten pairs with counts up to 99 take 10 * 5 + 9 = 59 of the 60 columns; a longer list could be
// cut by fit.
constexpr std::size_t kPairsShown = 10;
constexpr char kApostrophe = '\'';
constexpr const char* kEnglishOrder = "E T A O I N S H R D L C U M W F G Y P B V K J X Q Z";
constexpr std::size_t kGroupSize = 5;
// A few five-letter words are ordinary text ("hello world"); groups come in numbers.
constexpr std::size_t kGroupsAtLeast = 4;

// Lower case only, since a capital in the rows is a plaintext letter; this also keeps `c - 'a'` in
// analysis_lines within 0 to 25.
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Counts of strings, listed most frequent first, ties in alphabetical order.
struct Tally {
  std::map<std::string, int> counts;
  void add(const std::string& s) { ++counts[s]; }
  std::vector<std::pair<std::string, int>> ranked() const {
    std::vector<std::pair<std::string, int>> v(counts.begin(), counts.end());
    // Stable, so equal counts keep the map's key order: a:2, b:5, c:2 comes out as b, a, c.
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return v;
  }
};

// A word: runs of letters joined by apostrophes that stand between letters.
struct Word {
  std::vector<std::string> parts;
  std::string whole() const {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
  }
};

// `len[r]` names a column, not a size, so the scan's exclusive end is one past it. Rows are read
// separately: letters at the end of one row and the start of the next make two words.
std::vector<Word> words_of(const Rows rows, const int len[]) {
  std::vector<Word> words;
  for (int r = 0; r < kLines; ++r) {
    const char* row = rows[r];
    // A zero byte ends the row, as everywhere else.
    const int end = std::min(len[r] + 1, static_cast<int>(strnlen(row, kRowTerminator)));
    int k = kFirstCell;
    while (k < end) {
      if (!is_letter(row[k])) {
        ++k;
        continue;
      }
      Word w;
      for (;;) {
        std::string part;
        while (k < end && is_letter(row[k])) part += row[k++];
        w.parts.push_back(part);
        // The apostrophe joins only when a letter directly follows: "dpo'u" gives the parts dpo
        // and u, while "dpo' u" gives two words.
        if (k + 1 < end && row[k] == kApostrophe && is_letter(row[k + 1])) {
          ++k;
          continue;
        }
        break;
      }
      words.push_back(std::move(w));
    }
  }
  return words;
}

// Tokens "item:count" joined by spaces, as many as fit in `width`.
std::string fit(const std::vector<std::string>& tokens, std::size_t width, std::size_t* used) {
  std::string out;
  std::size_t n = 0;
  for (; n < tokens.size(); ++n) {
    std::size_t more = tokens[n].size() + (out.empty() ? 0 : 1);
    // Stops at the first token without room, even if a later one is shorter, so the row is a
    // prefix of the list and `used` is the index where another row can carry on.
    if (out.size() + more > width) break;
    if (!out.empty()) out += ' ';
    out += tokens[n];
  }
  if (used != nullptr) *used = n;
  return out;
}

std::vector<std::string> tokens(const Tally& t, std::size_t limit = SIZE_MAX) {
  std::vector<std::string> v;
  for (const auto& [item, count] : t.ranked()) {
    if (v.size() == limit) break;
    v.push_back(item + ":" + std::to_string(count));
  }
  return v;
}

std::string line(const char* label, const std::string& value) {
  std::string l = label;
  l.resize(kLabelWidth, ' ');
  return l + (value.empty() ? "-" : value);
}

}  // namespace

std::vector<std::string> cipher_words(const Puzzle& puzzle) {
  Rows rows;
  puzzle.typed_quote(rows);
  std::vector<std::string> out;
  for (const Word& w : words_of(rows, puzzle.len)) {
    std::string joined = w.parts.front();
    for (std::size_t i = 1; i < w.parts.size(); ++i) {
      joined += kApostrophe;
      joined += w.parts[i];
    }
    out.push_back(std::move(joined));
  }
  return out;
}

bool is_patristocrat(const Puzzle& puzzle) {
  const std::vector<std::string> words = cipher_words(puzzle);
  if (words.size() < kGroupsAtLeast) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.find(kApostrophe) != std::string::npos) return false;
    // The last group may be short, as the remainder of the text: sizes 5 5 5 2 pass, 5 5 4 5 do
    // not.
    if (i + 1 < words.size() ? w.size() != kGroupSize : w.size() > kGroupSize) return false;
  }
  return true;
}

std::vector<std::string> analysis_lines(const Puzzle& puzzle) {
  Rows rows;
  puzzle.typed_quote(rows);
  std::vector<Word> words = words_of(rows, puzzle.len);
  const bool groups = is_patristocrat(puzzle);
  if (groups) {
    // The groups' breaks are no word divisions: one run of letters.
    std::string run;
    for (const Word& w : words) run += w.whole();
    words = {Word{{run}}};
  }

  // Letters grouped by count, most frequent first: "7:qx" is q and x, 7 times each.
  int counts[kLetters] = {};
  for (const Word& w : words)
    for (char c : w.whole()) ++counts[c - 'a'];
  std::map<int, std::string, std::greater<>> by_count;
  for (int l = 0; l < kLetters; ++l)
    if (counts[l] > 0) by_count[counts[l]] += static_cast<char>('a' + l);
  std::vector<std::string> letter_tokens;
  for (const auto& [count, letters] : by_count)
    letter_tokens.push_back(std::to_string(count) + ":" + letters);

  Tally doubled, short_words[3], endings, pairs, starts, ends;
  for (const Word& w : words) {
    const std::string whole = w.whole();
    starts.add(whole.substr(0, 1));
    // words_of starts a word only at a letter, so `whole` is never empty and size() - 1 cannot
    // wrap.
    ends.add(whole.substr(whole.size() - 1));
    // Words with an apostrophe stay out of these lists whatever their length: "j'n" has two
    // letters but two parts, so its n goes to the endings instead.
    if (w.parts.size() == 1 && whole.size() <= 3) short_words[whole.size() - 1].add(whole);
    if (w.parts.size() > 1) endings.add(w.parts.back());
    for (const std::string& part : w.parts) {
      // Pairs overlap and stay within a part: "qqq" counts qq twice, and "b'c" gives no pair.
      for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        std::string pair = part.substr(i, 2);
        pairs.add(pair);
        if (pair[0] == pair[1]) doubled.add(pair);
      }
    }
  }

  std::size_t used = 0;
  std::string first = fit(letter_tokens, kValueWidth, &used);
  // Carries on with the first token the row above had no room for; tokens that do not fit here
  // either are dropped.
  std::string second = fit({letter_tokens.begin() + static_cast<long>(used), letter_tokens.end()},
                           kValueWidth, nullptr);
  if (groups)
    return {
        line("Letters", first),
        std::string(kLabelWidth, ' ') + second,
        line("Doubled", fit(tokens(doubled), kValueWidth, nullptr)),
        line("Pairs", fit(tokens(pairs, kPairsShown), kValueWidth, nullptr)),
        line("English", kEnglishOrder),
    };
  return {
      line("Letters", first),
      std::string(kLabelWidth, ' ') + second,
      line("Doubled", fit(tokens(doubled), kValueWidth, nullptr)),
      line("One-letter", fit(tokens(short_words[0]), kValueWidth, nullptr)),
      line("Two-letter", fit(tokens(short_words[1]), kValueWidth, nullptr)),
      line("Three-letter", fit(tokens(short_words[2]), kValueWidth, nullptr)),
      line("After '", fit(tokens(endings), kValueWidth, nullptr)),
      line("Pairs", fit(tokens(pairs, kPairsShown), kValueWidth, nullptr)),
      line("Word starts", fit(tokens(starts), kValueWidth, nullptr)),
      line("Word ends", fit(tokens(ends), kValueWidth, nullptr)),
      line("English", kEnglishOrder),
  };
}

}  // namespace cryptoquote
