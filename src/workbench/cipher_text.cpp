// The cipher text as the workbench reads it: letters in order, where they stand, and the
// stretches read without a break, words found as the analysis finds them.
#include <algorithm>
#include <cstring>

#include "workbench/workbench.h"

namespace workbench {

namespace {

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

CipherText cipher_text(const cryptoquote::Puzzle& puzzle) {
  cryptoquote::Rows rows;
  puzzle.typed_quote(rows);
  CipherText text;
  text.groups = cryptoquote::is_patristocrat(puzzle);
  for (int r = 0; r < cryptoquote::kLines; ++r) {
    const char* row = rows[r];
    // A zero byte ends the row, as everywhere else.
    const int end =
        std::min(puzzle.len[r] + 1, static_cast<int>(strnlen(row, cryptoquote::kRowTerminator)));
    for (int k = cryptoquote::kFirstCell; k < end; ++k) {
      if (!is_letter(row[k])) continue;
      // A part of a word: its letters up to the next byte that is not one. An apostrophe
      // between letters joins two parts into one word, but the letters on either side are no
      // neighbours.
      const std::size_t begin = text.letters.size();
      for (; k < end && is_letter(row[k]); ++k) {
        text.letters += row[k];
        text.places.push_back({r, k});
      }
      text.stretches.emplace_back(begin, text.letters.size());
      --k;
    }
  }
  if (text.groups && !text.letters.empty()) text.stretches = {{0, text.letters.size()}};
  return text;
}

LetterSet occurring(const CipherText& text) {
  LetterSet set;
  for (char c : text.letters) set.insert(c - 'a');
  return set;
}

std::string place_name(const CipherText& text, std::size_t index) {
  const Place& p = text.places[index];
  return std::to_string(p.row + 1) + ":" + std::to_string(p.column);
}

}  // namespace workbench
