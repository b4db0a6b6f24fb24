// The analysis window: counts drawn from the cipher text alone, for the person to reason from.
// Nothing here ever pairs a cipher letter with a plaintext letter.
#include <algorithm>
#include <map>
#include <utility>

#include "puzzle/assist.h"
#include "puzzle/word_list.h"

namespace {

constexpr int kRow = 3, kCol = 1, kWidth = 76, kHeight = 11;  // covers the quote window
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;            // black, and white, on cyan
constexpr const char* kTitle = "< Analysis of the cipher text >";
// Five-letter groups are text without word divisions.
constexpr const char* kGroupsTitle = "< Five-letter groups: no word lists, pairs across groups >";
constexpr std::size_t kGroupSize = 5;
constexpr std::size_t kGroupsAtLeast = 4;
constexpr const char* kFooter = " Press any key ";
constexpr const char* kFirstFooter = " PgDn: pattern words   any other key closes ";
constexpr const char* kPatternFooter = " PgUp, PgDn: pages   any other key closes ";
constexpr const char* kPatternTitle = "< Pattern words >";
constexpr unsigned char kFrameLine = 0xCD; /* ═ */
constexpr std::size_t kLabelWidth = 14;
constexpr std::size_t kValueWidth = 60;
constexpr std::size_t kPairsShown = 10;
constexpr char kApostrophe = '\'';
constexpr const char* kEnglishOrder = "E T A O I N S H R D L C U M W F G Y P B V K J X Q Z";

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Counts of strings, listed most frequent first, ties in alphabetical order.
struct Tally {
  std::map<std::string, int> counts;
  void add(const std::string& s) { ++counts[s]; }
  std::vector<std::pair<std::string, int>> ranked() const {
    std::vector<std::pair<std::string, int>> v(counts.begin(), counts.end());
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

std::vector<Word> words_of(const char rows[kQuoteRows][kRowSize]) {
  std::vector<Word> words;
  for (int r = 0; r < kQuoteLines; ++r) {
    const char* row = rows[r];
    const int end = std::min(len[r], kRowTerminator - 1) + 1;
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

std::vector<std::string> cipher_words() {
  char rows[kQuoteRows][kRowSize];
  typed_quote(rows);
  std::vector<std::string> out;
  for (const Word& w : words_of(rows)) {
    std::string joined = w.parts.front();
    for (std::size_t i = 1; i < w.parts.size(); ++i) {
      joined += kApostrophe;
      joined += w.parts[i];
    }
    out.push_back(std::move(joined));
  }
  return out;
}

bool is_patristocrat() {
  const std::vector<std::string> words = cipher_words();
  // A few five-letter words are ordinary text ("hello world"); groups come in numbers.
  if (words.size() < kGroupsAtLeast) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.find(kApostrophe) != std::string::npos) return false;
    if (i + 1 < words.size() ? w.size() != kGroupSize : w.size() > kGroupSize) return false;
  }
  return true;
}

const char* analysis_title() { return is_patristocrat() ? kGroupsTitle : kTitle; }

std::vector<std::string> analysis_lines() {
  char rows[kQuoteRows][kRowSize];
  typed_quote(rows);
  std::vector<Word> words = words_of(rows);
  const bool groups = is_patristocrat();
  if (groups) {
    // The groups' breaks are no word divisions: one run of letters.
    std::string run;
    for (const Word& w : words) run += w.whole();
    words = {Word{{run}}};
  }

  // Letters grouped by count, most frequent first: "7:qx" is q and x, 7 times each.
  int counts[kLetterCount] = {};
  for (const Word& w : words)
    for (char c : w.whole()) ++counts[c - 'a'];
  std::map<int, std::string, std::greater<>> by_count;
  for (int l = 0; l < kLetterCount; ++l)
    if (counts[l] > 0) by_count[counts[l]] += static_cast<char>('a' + l);
  std::vector<std::string> letter_tokens;
  for (const auto& [count, letters] : by_count)
    letter_tokens.push_back(std::to_string(count) + ":" + letters);

  Tally doubled, short_words[3], endings, pairs, starts, ends;
  for (const Word& w : words) {
    const std::string whole = w.whole();
    starts.add(whole.substr(0, 1));
    ends.add(whole.substr(whole.size() - 1));
    if (w.parts.size() == 1 && whole.size() <= 3) short_words[whole.size() - 1].add(whole);
    if (w.parts.size() > 1) endings.add(w.parts.back());
    for (const std::string& part : w.parts) {
      for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        std::string pair = part.substr(i, 2);
        pairs.add(pair);
        if (pair[0] == pair[1]) doubled.add(pair);
      }
    }
  }

  std::size_t used = 0;
  std::string first = fit(letter_tokens, kValueWidth, &used);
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

namespace {

// The pages of the window: the analysis, then the pattern words (none for five-letter groups,
// which have no words).
std::vector<std::vector<std::string>> all_pages(bool with_patterns) {
  std::vector<std::vector<std::string>> pages{analysis_lines()};
  if (!with_patterns) return pages;
  words::WordList& list = word_list();
  list.read_rest();  // most of it was read while the first page waited
  for (auto& page :
       pattern_pages(cipher_words(), current_assignments(), &list, kHeight, kWidth - 2))
    pages.push_back(std::move(page));
  return pages;
}

void draw_page(WINDOWPTR wn, const std::vector<std::string>& page, const char* title,
               const char* footer) {
  // Both frame rows afresh, for a title and a footer of other lengths.
  const std::string frame(kWidth, static_cast<char>(kFrameLine));
  for (int row : {-1, kHeight}) {
    wn_locate(wn, row, 0);
    wn_glyphsa(wn, frame.data(), kWidth, kFrameAttr);
  }
  wn_clr(wn);
  wn_title(wn, title);
  for (std::size_t i = 0; i < page.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, page[i].c_str());
  wn_locate(wn, kHeight, (kWidth - static_cast<int>(std::string_view(footer).size())) / 2);
  wn_printf(wn, "%s", footer);
}

}  // namespace

void show_analysis() {
  v_sctype(0, 6, 8);
  WINDOWPTR wn = wn_open(0, kRow, kCol, kWidth, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  const bool patterns = !is_patristocrat();
  std::vector<std::vector<std::string>> pages{analysis_lines()};
  std::size_t shown = 0;
  for (;;) {
    const bool first = shown == 0;
    draw_page(wn, pages[shown], first ? analysis_title() : kPatternTitle,
              !patterns ? kFooter
              : first   ? kFirstFooter
                        : kPatternFooter);
    // The word list is read while the person looks, a slice at a time, never holding up a key.
    if (words::WordList& list = word_list(); patterns && !list.done()) {
      pc::present();
      while (!list.done() && !pc::key_waiting()) list.read_slice();
    }
    const int key = v_getch();
    if (patterns && key == bios::kPgDn) {
      if (pages.size() == 1) pages = all_pages(true);
      if (shown + 1 < pages.size()) ++shown;
    } else if (patterns && key == bios::kPgUp) {
      if (shown > 0) --shown;
    } else {
      break;
    }
  }
  wn_close(wn);
  v_sctype(1, 6, 8);
}
