// The pattern words on window pages: heads with counts, fits in rank order, the ruled out dimmed.
#include <algorithm>

#include "workbench/layout.h"
#include "workbench/workbench.h"

namespace workbench {

namespace {

// Columns before the fits; wrapped starts a line one short of this because each token brings its
// own space.
constexpr std::size_t kIndent = 2;
constexpr const char* kBadPattern =
    "A pattern is letters: lower case unknown, capitals known (xyzxE).";

struct Token {
  std::string text;
  bool dim = false;
};

// Tokens wrapped onto lines of `width` after an indent, the dimmed ones' columns noted.
std::vector<PatternLine> wrapped(const std::vector<Token>& tokens, std::size_t width) {
  std::vector<PatternLine> lines;
  for (const Token& t : tokens) {
    // The 1 is the space before the token. A token too wide for any line still goes onto a fresh
    // one, uncut.
    if (lines.empty() || lines.back().text.size() + 1 + t.text.size() > width)
      lines.push_back({std::string(kIndent - 1, ' '), {}});
    PatternLine& l = lines.back();
    l.text += ' ';
    // Noted after the space and before the text is added, so the line's size is the column where
    // the token starts.
    if (t.dim) l.dimmed.emplace_back(l.text.size(), t.text.size());
    l.text += t.text;
  }
  return lines;
}

// Leaves room for two such columns, their gaps and a count: at width 60 the limit is 24, so the
// count starts at 2 * 24 + 4 = 52. The width must be at least 12, or the unsigned subtraction
// wraps.
std::size_t column_for(std::size_t longest, std::size_t width) {
  return std::min(longest, width / 2 - 6);
}

// "qjnq  ABCA  12, 9 ruled out", the word and its pattern cut at `column`.
std::string head(std::string_view cipher, std::size_t column, const std::string& count) {
  // With column 4, "qjnq" is padded to 6, its pattern follows, and the count starts at 12. Words
  // cut or padded to the same column thus line up under each other.
  std::string h(cipher.substr(0, column));
  h.resize(column + 2, ' ');
  h += letter_pattern(cipher).substr(0, column);
  if (count.empty()) return h;
  h.resize(2 * column + 4, ' ');
  return h + count;
}

// Twelve fits with three left give "12, 9 ruled out". A word without fits has none ruled out
// either, so it shows a plain "0".
std::string count_of(const WordFits& w) {
  std::string c = std::to_string(w.fits.size());
  const std::size_t ruled = w.fits.size() - w.left;
  if (ruled == 0) return c;
  return c + (w.left == 0 ? ", all ruled out" : ", " + std::to_string(ruled) + " ruled out");
}

// Those left first, then those ruled out, each in rank order; at most `limit`.
std::vector<Token> tokens_of(const WordFits& w, const RankedWords& words, std::size_t limit) {
  std::vector<Token> out;
  // Two passes over the same ranking, sharing one limit: ruled out fits get only the places that
  // the remaining ones leave free.
  for (bool ruled : {false, true})
    for (std::size_t f = 0; f < w.fits.size() && out.size() < limit; ++f)
      if (w.ruled_out[f] == ruled) out.push_back({std::string(words.word(w.fits[f])), ruled});
  // The first pass has put the single remaining fit at the front. This needs a limit of at least 1
  // and a left that matches the ruled_out flags.
  if (w.left == 1) out.front().text += ": the only fit";
  return out;
}

}  // namespace

std::vector<PatternPage> pattern_pages(const std::vector<WordFits>& checked,
                                       const RankedWords& words, std::size_t rows,
                                       std::size_t width) {
  // The first word sets the column for all, which suits the longest-first order cross_check
  // returns; in another order longer words would be cut to it.
  const std::size_t column = checked.empty() ? 0 : column_for(checked.front().cipher.size(), width);
  const bool counted = !words.missing();
  std::vector<std::vector<PatternLine>> entries;
  for (const WordFits& w : checked) {
    // Head and fits form one entry, so paginate moves them to the next page together when they fit
    // on one.
    std::vector<PatternLine> entry{{head(w.cipher, column, counted ? count_of(w) : ""), {}}};
    for (PatternLine& l : wrapped(tokens_of(w, words, kFitsListed), width))
      entry.push_back(std::move(l));
    if (w.fits.size() > kFitsListed)
      entry.push_back({std::string(kIndent, ' ') + "and " +
                           std::to_string(w.fits.size() - kFitsListed) + " more fits",
                       {}});
    entries.push_back(std::move(entry));
  }
  return layout::paginate<PatternLine>({}, entries, rows);
}

std::vector<PatternPage> fit_pages(const WordFits& word, const RankedWords& words, std::size_t rows,
                                   std::size_t width) {
  // Passed as the page heading, so the word and its count are repeated on each page of fits.
  const std::vector<PatternLine> heading{
      {head(word.cipher, column_for(word.cipher.size(), width), count_of(word)), {}}};
  // Each line is an entry of its own, so pages fill up completely before the next begins.
  std::vector<std::vector<PatternLine>> lines;
  for (PatternLine& l : wrapped(tokens_of(word, words, word.fits.size()), width))
    lines.push_back({std::move(l)});
  return layout::paginate(heading, lines, rows);
}

std::vector<PatternPage> lookup_pages(std::string_view typed, const RankedWords& words,
                                      std::size_t rows, std::size_t width) {
  const std::optional<WordQuery> query = parse_pattern(typed);
  // An unreadable pattern gives a single page with the hint instead of an empty result.
  if (!query) return {{{kBadPattern, {}}}};
  WordFits found{std::string(typed), words.fits(*query), {}, 0};
  // Nothing is checked against other words here: no fit is dimmed, and left equals the number of
  // fits, so a lone one is still marked as the only fit.
  found.ruled_out.assign(found.fits.size(), false);
  found.left = found.fits.size();
  // A typed pattern shows its own letters, capitals and all, with the pattern beside them.
  const std::size_t column = column_for(typed.size(), width);
  std::string h(typed.substr(0, column));
  h.resize(column + 2, ' ');
  h += query->pattern.substr(0, column);
  h.resize(2 * column + 4, ' ');
  h += std::to_string(found.fits.size());
  std::vector<std::vector<PatternLine>> lines;
  for (PatternLine& l : wrapped(tokens_of(found, words, found.fits.size()), width))
    lines.push_back({std::move(l)});
  return layout::paginate<PatternLine>({{h, {}}}, lines, rows);
}

}  // namespace workbench
