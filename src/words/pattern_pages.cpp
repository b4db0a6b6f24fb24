// The pattern words: each distinct cipher word with its letter pattern and, where a word list is
// installed, the dictionary words that fit it and the letters assigned so far.
#include "words/pattern_pages.h"

#include <algorithm>

namespace words {

namespace {

constexpr std::size_t kFitsShown = 20;  // more than this are only counted

// Words wrapped onto lines of `width`, each line indented by two spaces.
void add_wrapped(std::vector<std::string>& lines, const std::vector<std::string>& list,
                 std::size_t width) {
  constexpr std::size_t kIndent = 2;
  // `first` is the index of the open line's first word and `used` the line's width so far. With
  // width 10, "abc", "def" and "gh" take it to 5, then 9; "gh" would make 12, so it starts the
  // next line.
  std::size_t first = 0, used = kIndent;
  // Runs one step past the last word to write out the line still open.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    // Without `i > first`, a word wider than the line would count as full with nothing before it.
    const bool full = i < list.size() && i > first && used + 1 + list[i].size() > width;
    if (i == list.size() || full) {
      if (i == first) break;
      std::string line(kIndent, ' ');
      for (std::size_t j = first; j < i; ++j) line.append(j > first ? " " : "").append(list[j]);
      lines.push_back(std::move(line));
      first = i;
      used = kIndent;
      if (i == list.size()) break;
    }
    used += (i > first ? 1 : 0) + list[i].size();
  }
}

}  // namespace

std::vector<std::vector<std::string>> pattern_pages(const std::vector<std::string>& cipher,
                                                    const Letters& letters, const WordList* list,
                                                    std::size_t rows, std::size_t width,
                                                    std::string_view no_list) {
  std::vector<std::string> distinct;
  for (const std::string& w : cipher)
    if (std::find(distinct.begin(), distinct.end(), w) == distinct.end()) distinct.push_back(w);
  // Stable, so words of equal length keep the order of the cipher text. The longest comes first,
  // which the column width below relies on.
  std::stable_sort(distinct.begin(), distinct.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });

  // A list still being read counts as present; its totals then cover the words read so far.
  const bool counted = list != nullptr && !list->missing();
  std::vector<std::vector<std::string>> pages(1);
  // Keeps a word and its fits together by starting a new page when they do not fit; the empty
  // check avoids a blank first page.
  auto place = [&](std::vector<std::string> entry) {
    if (pages.back().size() + entry.size() > rows && !pages.back().empty()) pages.emplace_back();
    for (auto& l : entry) pages.back().push_back(std::move(l));
  };
  if (!counted) place({std::string(no_list), ""});

  // Word and pattern each get this width. At 80 the cap is 34, so the count starts at 2 * 34 + 4 =
  // 72. The subtraction is unsigned and needs a width of at least 12.
  const std::size_t column =
      distinct.empty() ? 0 : std::min(distinct.front().size(), width / 2 - 6);
  for (const std::string& w : distinct) {
    std::string head = w.substr(0, column);
    head.resize(column + 2, ' ');
    head += letter_pattern(w).substr(0, column);
    std::vector<std::string> entry;
    if (counted) {
      std::size_t total = 0;
      const std::vector<std::string> fits = list->fits(w, letters, kFitsShown, &total);
      head.resize(2 * column + 4, ' ');
      head += std::to_string(total);
      entry.push_back(head);
      if (total <= kFitsShown) add_wrapped(entry, fits, width);
    } else {
      entry.push_back(head);
    }
    place(std::move(entry));
  }
  return pages;
}

}  // namespace words
