// Assignments: applied to and taken back from the rows. The case of a letter tells whether it
// is substituted, so no second copy of the quote is kept.
#include <cstring>

#include "cryptoquote/cryptoquote.h"

namespace cryptoquote {

namespace {
char cipher(int letter) { return static_cast<char>('a' + letter); }
}  // namespace

Assignments Puzzle::assignments() const {
  Assignments a;
  std::memcpy(a.data(), abc, kLetters);
  return a;
}

void Puzzle::change(char from, char to) {
  for (auto& row : quote)
    replace_all(row, static_cast<unsigned char>(from), static_cast<unsigned char>(to));
}

int Puzzle::holder_of(char capital) const {
  for (int l = 0; l < kLetters; ++l)
    if (abc[l] == capital) return l;
  return -1;
}

void Puzzle::assign(int letter, char capital) {
  take_back(letter);
  for (int x = 0; x < kLetters; ++x)
    if (abc[x] == capital) take_back(x);
  abc[letter] = capital;
  change(cipher(letter), capital);
}

bool Puzzle::take_back(int letter) {
  if (abc[letter] == kNone) return false;
  change(abc[letter], cipher(letter));
  abc[letter] = kNone;
  return true;
}

void Puzzle::clear_assignments() {
  for (int l = 0; l < kLetters; ++l) take_back(l);
}

void Puzzle::set_assignments(const Assignments& wanted) {
  clear_assignments();
  for (int l = 0; l < kLetters; ++l) {
    if (wanted[l] >= 'A' && wanted[l] <= 'Z') {
      abc[l] = wanted[l];
      change(cipher(l), wanted[l]);
    }
  }
}

void Puzzle::typed_quote(Rows out) const {
  // One pass does what undoing the letters one by one would: a capital stands in one slot at
  // most, and the cipher letters it turns into are never capitals.
  char back[256];
  for (int c = 0; c < 256; ++c) back[c] = static_cast<char>(c);
  for (int l = 0; l < kLetters; ++l)
    if (abc[l] != kNone) back[static_cast<unsigned char>(abc[l])] = cipher(l);
  std::memcpy(out, quote, sizeof quote);
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kRowSize && out[r][k] != '\0'; ++k)
      out[r][k] = back[static_cast<unsigned char>(out[r][k])];
}

std::string Puzzle::unused_letters() const {
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int l = 0; l < kLetters; ++l)
    if (abc[l] >= 'A' && abc[l] <= 'Z') letters[static_cast<std::size_t>(abc[l] - 'A')] = ' ';
  return letters;
}

void Puzzle::record_change(const Assignments& before) {
  if (before == assignments()) return;
  if (history.size() == kHistoryLimit) history.pop_front();
  history.push_back(before);
}

bool Puzzle::undo_change() {
  if (history.empty()) return false;
  set_assignments(history.back());
  history.pop_back();
  return true;
}

}  // namespace cryptoquote
