// The quote rows, their extents and the tally.
#include <algorithm>
#include <cstring>

#include "cryptoquote/cryptoquote.h"

namespace cryptoquote {

bool replace_all(char* s, unsigned char what, unsigned char with) {
  bool replaced = false;
  // Read as unsigned bytes so that characters above 127 compare equal to `what`.
  for (auto* p = reinterpret_cast<unsigned char*>(s); *p != '\0'; ++p) {
    if (*p == what) {
      *p = with;
      replaced = true;
    }
  }
  return replaced;
}

void Puzzle::clear_rows() {
  for (auto& row : quote) {
    std::memset(row, ' ', kRowTerminator);
    row[kRowTerminator] = '\0';
  }
}

void Puzzle::terminate_rows() {
  for (auto& row : quote) row[kRowTerminator] = '\0';
}

int Puzzle::row_end(int r) const {
  // Only columns 0 to 68 are searched, so the result is 69 even when the terminator itself is
  // missing.
  const void* zero = std::memchr(quote[r], '\0', kRowTerminator);
  return zero ? static_cast<int>(static_cast<const char*>(zero) - quote[r]) : kRowTerminator;
}

void Puzzle::take_row(int r, const char* bytes, std::size_t n) {
  if (n > static_cast<std::size_t>(kRowTerminator)) n = kRowTerminator;
  for (std::size_t k = 0; k < n; ++k) {
    char c = bytes[k];
    quote[r][k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  quote[r][n] = '\0';
}

bool Puzzle::store(int r, int col, char c) {
  const bool reached = col >= row_end(r);
  // The end is searched anew each time because filling a zero byte can uncover older text. With
  // zeros at 2 and 5 and col 6, column 2 is filled, then the end jumps to 5, which is filled too.
  // `col` must stay below 69 to leave the terminator alone.
  for (int end = row_end(r); end < col; end = row_end(r)) quote[r][end] = ' ';
  quote[r][col] = c;
  return reached;
}

void Puzzle::recompute_lengths() {
  for (int r = 0; r < kRows; ++r) {
    // Column 0, the margin, is not looked at. A zero byte counts as text here, so the length can
    // lie past the row's end; recount() limits it again.
    for (int k = kRowTerminator - 1; k >= 1; --k) {
      if (quote[r][k] != ' ') {
        len[r] = k;
        break;
      }
    }
  }
}

bool Puzzle::type(int r, int col, char c) {
  len[r] = std::max(len[r], col);
  return store(r, col, c);
}

void Puzzle::take_typed_rows(const std::array<std::string, kLines>& rows) {
  clear_rows();
  for (int r = 0; r < kLines; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r)];
    take_row(r, row.data(), std::min(row.size(), static_cast<std::size_t>(kRowTerminator)));
    // take_row() ended a short row with a zero byte; a space there joins it to the blanks from
    // clear_rows(). A 10-byte row gets its space at column 10.
    if (row.size() < static_cast<std::size_t>(kRowTerminator)) quote[r][row.size()] = ' ';
    quote[r][kRowTerminator] = '\0';
  }
  recompute_lengths();
}

namespace {
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
}  // namespace

void Puzzle::set_name(std::string_view name) { set_text(quote_name, name); }
void Puzzle::set_description(std::string_view text) { set_text(desc, text); }

void Puzzle::take_file_details(const Puzzle& saved) {
  std::memcpy(quote_name, saved.quote_name, sizeof quote_name);
  std::memcpy(desc, saved.desc, sizeof desc);
}

// Only lower-case cells count, so a cipher letter shown as its assigned capital is missing from
// the tally; undo the assignments first for a full count.
int Puzzle::recount() {
  int total = 0;
  for (int& count : abcs) count = 0;
  for (int r = 0; r < kLines; ++r) {
    // A zero byte ends the row here as it does for the screen and the substitution.
    const int last = std::min(len[r], row_end(r) - 1);
    for (int k = kFirstCell; k <= last; ++k) {
      auto cell = static_cast<unsigned char>(quote[r][k]);
      if (cell >= 'a' && cell <= 'z') {
        ++abcs[cell - 'a'];
        ++total;
      }
    }
  }
  return total;
}

bool Puzzle::any_tallied() const {
  for (int count : abcs)
    if (count != 0) return true;
  return false;
}

int Puzzle::next_tallied(int letter, int step) const {
  // Without this check the loop below would never end on an empty tally.
  if (!any_tallied()) return letter;
  const int one = step > 0 ? 1 : -1;
  // The second remainder handles steps below a: letter 0 with step -1 gives -1, then 25, z.
  int l = ((letter + step) % kLetters + kLetters) % kLetters;
  while (abcs[l] == 0) l = (l + one + kLetters) % kLetters;
  return l;
}

}  // namespace cryptoquote
