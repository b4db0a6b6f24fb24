// Which fortune entries make a quotation for a puzzle, and their rows.
#include <algorithm>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

// An attribution may run on over this many lines after its "--" line.
constexpr int kMaxContinuations = 2;
// A tab stop comes every eight columns, for measuring how far a line is indented.
constexpr int kTabStop = 8;

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Empty text gives one empty line and "a\n" gives "a" and "", because the loop still runs when
// start equals the size. The views point into `text`, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Columns of white space before the first character, tabs to the next stop.
int indent(std::string_view line) {
  int col = 0;
  for (char c : line) {
    // A tab at column 3 moves to 8, one at column 8 to 16.
    if (c == '\t')
      col = (col / kTabStop + 1) * kTabStop;
    else if (is_white(c))
      ++col;
    else
      break;
  }
  return col;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && is_white(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_white(line.back())) line.remove_suffix(1);
  return line;
}

// "-- Name", "--Name": two dashes, then something that is not a third.
bool starts_attribution(std::string_view line) {
  const std::string_view t = trimmed(line);
  return t.size() > 2 && t.substr(0, 2) == "--" && t[2] != '-' && !trimmed(t.substr(2)).empty();
}

// Appends views into `text`, so `text` must outlive `words`; a blank line adds nothing.
void add_words(std::string_view text, std::vector<std::string_view>& words) {
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && (is_white(text[i]) || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_white(text[j]) && text[j] != '\n') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
}

// Greedy filling at word breaks; false when a word is wider than a row.
bool wrap(const std::vector<std::string_view>& words, std::vector<std::string>& rows) {
  // Filling starts on a new row after those already in `rows`, so a second call never continues
  // the last row of the first.
  std::string row;
  for (std::string_view w : words) {
    if (w.size() > static_cast<std::size_t>(kQuoteWidth)) return false;
    // The 1 is the space between words: a row of 60 characters still takes a word of 3 (64), but
    // not one of 4 (65).
    if (!row.empty() && row.size() + 1 + w.size() > static_cast<std::size_t>(kQuoteWidth)) {
      rows.push_back(std::move(row));
      // A moved-from string has no promised contents, so it is emptied before it is filled again.
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += w;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return true;
}

int letters_in(const std::vector<std::string>& rows, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t r = from; r < to; ++r)
    n += static_cast<int>(std::count_if(rows[r].begin(), rows[r].end(), is_letter));
  return n;
}

}  // namespace

std::variant<Quotation, Refusal> to_quotation(std::string_view entry, Kind kind) {
  const std::optional<std::string> text = ascii_text(entry);
  if (!text) return Refusal::kNotText;
  // The lines, and the words cut from them below, are views into `text`; only wrap copies the
  // characters into rows.
  std::vector<std::string_view> lines = lines_of(*text);
  while (!lines.empty() && trimmed(lines.back()).empty()) lines.pop_back();

  // The attribution: the last "--" line, perhaps run on over a line or two indented as far.
  std::size_t from = lines.size();
  // Searches upward from the last line, at most three lines: of ten lines, indexes 9, 8 and 7. A
  // blank line ends the search, so an attribution cannot run on across one.
  for (std::size_t i = lines.size(); i-- > 0 && lines.size() - i <= kMaxContinuations + 1;) {
    if (starts_attribution(lines[i])) {
      from = i;
      break;
    }
    if (trimmed(lines[i]).empty()) break;
  }
  if (from == lines.size()) return Refusal::kNoAttribution;
  // An entry that opens with its attribution has no text before it.
  if (from == 0) return Refusal::kTooFewLetters;
  // Each line after the "--" must be indented at least as far as it, and by one column at the
  // least. Under a "--" at column 4, a line at column 3 refuses the entry.
  for (std::size_t i = from + 1; i < lines.size(); ++i)
    if (indent(lines[i]) < std::max(indent(lines[from]), 1)) return Refusal::kNoAttribution;

  std::vector<std::string_view> body_words, name_words;
  for (std::size_t i = 0; i < from; ++i) add_words(lines[i], body_words);
  add_words(trimmed(lines[from]).substr(2), name_words);
  for (std::size_t i = from + 1; i < lines.size(); ++i) add_words(lines[i], name_words);
  // The dashes were cut off above and return as a word of their own, so "--Name" and "-- Name"
  // give the same row.
  name_words.insert(name_words.begin(), "--");

  Quotation q;
  if (!wrap(body_words, q.rows)) return Refusal::kTooLong;
  q.attribution_row = static_cast<int>(q.rows.size());
  // Counted before the attribution is wrapped into the same rows, so that only the text's letters
  // count.
  if (letters_in(q.rows, 0, q.rows.size()) < kMinLetters) return Refusal::kTooFewLetters;
  if (!wrap(name_words, q.rows) || q.rows.size() > static_cast<std::size_t>(kQuoteRows))
    return Refusal::kTooLong;
  if (kind == Kind::kPatristocrat) {
    // A group and its space take 6 cells and the last group needs no space, so a row holds 65 / 6
    // = 10 groups in 59 cells.
    constexpr int kGroupsPerRow = (kQuoteWidth + 1) / (kGroupSize + 1);
    // The attribution's letters are enciphered too, so they count here. Both divisions round up:
    // 350 letters make 70 groups in 7 rows, which fit; 351 make 71 groups in 8 rows, which do not.
    const int groups = (letters_in(q.rows, 0, q.rows.size()) + kGroupSize - 1) / kGroupSize;
    if ((groups + kGroupsPerRow - 1) / kGroupsPerRow > kQuoteRows) return Refusal::kTooLong;
  }
  return q;
}

std::string fortune_entry(const Quotation& quotation) {
  std::string out;
  for (std::size_t r = 0; r < quotation.rows.size(); ++r) {
    // Only the first attribution row gets a line break before it. Other rows are joined by the
    // space at which wrap broke them, so greedy filling breaks them there again.
    if (r > 0) out += r == static_cast<std::size_t>(quotation.attribution_row) ? '\n' : ' ';
    out += quotation.rows[r];
  }
  return out + '\n';
}

}  // namespace puzzlemaker
