// Assignments: applied to and taken back from the rows. The case of a letter tells whether it
// is substituted, so no second copy of the quote is kept.
#include <algorithm>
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

// The spare row 7 is included; replace_all stops at a row's first zero byte, so bytes behind it
// stay as they are.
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
  // Both take-backs come before the new capital is written. With a holding X and c holding T,
  // assigning T to a turns the X cells into a, the T cells into c, then the a cells into T.
  // Writing T first would mix the cells of a and c for good.
  take_back(letter);
  for (int x = 0; x < kLetters; ++x)
    if (abc[x] == capital) take_back(x);
  abc[letter] = capital;
  change(cipher(letter), capital);
}

bool Puzzle::take_back(int letter) {
  if (abc[letter] == kNone) return false;
  // The rows change while the slot still names the capital to look for.
  change(abc[letter], cipher(letter));
  abc[letter] = kNone;
  return true;
}

void Puzzle::clear_assignments() {
  for (int l = 0; l < kLetters; ++l) take_back(l);
}

void Puzzle::forget_assignments() { std::memset(abc, kNone, kLetters); }

void Puzzle::set_assignments(const Assignments& wanted) {
  // With the rows back in lower case, each pass below produces capitals that no later pass
  // matches, so the order of letters does not matter. `wanted` must give a capital to one letter
  // at most.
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
  // All 560 bytes are copied, but only those before a row's first zero byte are translated.
  std::memcpy(out, quote, sizeof quote);
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kRowSize && out[r][k] != '\0'; ++k)
      out[r][k] = back[static_cast<unsigned char>(out[r][k])];
}

std::array<std::string, kLines> Puzzle::typed_rows() const {
  char rows[kRows][kRowSize];
  typed_quote(rows);
  std::array<std::string, kLines> out;
  for (int r = 0; r < kLines; ++r) out[static_cast<std::size_t>(r)].assign(rows[r], kRowTerminator);
  return out;
}

std::string Puzzle::unused_letters() const {
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int l = 0; l < kLetters; ++l)
    if (abc[l] >= 'A' && abc[l] <= 'Z') letters[static_cast<std::size_t>(abc[l] - 'A')] = ' ';
  return letters;
}

int Puzzle::next_unassigned(int letter) const {
  // The 26th step lands on `letter` itself, so each slot is looked at once; from z (25) the first
  // step gives 0, a.
  for (int step = 1; step <= kLetters; ++step) {
    const int l = (letter + step) % kLetters;
    if (abcs[l] != 0 && abc[l] == kNone) return l;
  }
  return letter;
}

void Puzzle::record_change(const Assignments& before) {
  if (before == assignments()) return;
  if (history.size() == kHistoryLimit) history.pop_front();
  history.push_back(before);
}

bool Puzzle::undo_change() {
  if (history.empty()) return false;
  set_assignments(history.back());
  // Popped only after use, since back() refers to the element inside the deque.
  history.pop_back();
  return true;
}

std::vector<Assignments> Puzzle::recent_history(std::size_t limit) const {
  // A limit of 3 with 10 steps starts at index 7; the clamp keeps a larger limit from reaching
  // before begin().
  auto from = history.end() - static_cast<std::ptrdiff_t>(std::min(limit, history.size()));
  return {from, history.end()};
}

void Puzzle::restore_history(const std::vector<Assignments>& steps) {
  auto from = steps.end() - static_cast<std::ptrdiff_t>(std::min(kHistoryLimit, steps.size()));
  history.assign(from, steps.end());
}

// Needs a recount of the edited quote first, since a zero in abcs is what drops a letter.
void Puzzle::keep_after_edit(const Assignments& before) {
  auto keep_occurring = [this](Assignments a) {
    for (int l = 0; l < kLetters; ++l)
      if (abcs[l] == 0) a[static_cast<std::size_t>(l)] = kNone;
    return a;
  };
  const Assignments now = keep_occurring(before);
  std::deque<Assignments> kept;
  for (const Assignments& step : history) {
    const Assignments a = keep_occurring(step);
    if (kept.empty() || kept.back() != a) kept.push_back(a);
  }
  // Neighbours in `kept` already differ, so removing one step equal to `now` is enough for the
  // next undo to change something.
  if (!kept.empty() && kept.back() == now) kept.pop_back();
  history = std::move(kept);
  set_assignments(now);
}

std::optional<MovedLetter> moved_letter(const Assignments& before, const Assignments& after) {
  std::optional<MovedLetter> moved;
  for (int from = 0; from < kLetters; ++from) {
    const char p = before[static_cast<std::size_t>(from)];
    // A capital counts as moved when its old slot lost it and another gained it: T held by c
    // before and by a after gives from 2, to 0.
    if (p == kNone || after[static_cast<std::size_t>(from)] == p) continue;
    for (int to = 0; to < kLetters; ++to)
      if (to != from && after[static_cast<std::size_t>(to)] == p &&
          before[static_cast<std::size_t>(to)] != p)
        moved = MovedLetter{p, from, to};
  }
  return moved;
}

}  // namespace cryptoquote
