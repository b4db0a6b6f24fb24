// Partners for the cipher letters a quote lacks: a key recovered from a keyword has a place for
// every letter, and the person completes it in the key window without touching the quote.
#include "workbench/workbench.h"

namespace workbench {

namespace {

constexpr std::string_view kKey = "absent ";
constexpr const char* kLabel = "Absent   ";  // as wide as the key window's labels
constexpr char kNoLetter = '.';

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// True if the quote's own assignments already use this capital; give and reconcile both rest on it
// to keep a plain letter from having two cipher letters.
bool assigned_capital(const Assignments& assigned, char capital) {
  for (char p : assigned)
    if (p == capital) return true;
  return false;
}

}  // namespace

Assignments AbsentPartners::blank() {
  Assignments a;
  a.fill(' ');
  return a;
}

bool AbsentPartners::empty() const { return slots_ == blank(); }

// Refuses, leaving the slots as they were, a letter outside 0 to 25, anything but A to Z, a cipher
// letter the quote contains, and a capital already assigned.
bool AbsentPartners::give(int letter, char capital, LetterSet in_quote,
                          const Assignments& assigned) {
  if (letter < 0 || letter >= kLetters || !is_capital(capital) || in_quote.contains(letter) ||
      assigned_capital(assigned, capital))
    return false;
  // A capital stands in at most one slot, so its earlier holder is blanked first: with Q at x,
  // giving Q to z leaves x empty.
  for (char& p : slots_)
    if (p == capital) p = ' ';
  slots_[static_cast<std::size_t>(letter)] = capital;
  return true;
}

// The letter indexes the slots unchecked, so it must be 0 to 25; false means there was nothing to
// take back.
bool AbsentPartners::take_back(int letter) {
  char& p = slots_[static_cast<std::size_t>(letter)];
  if (p == ' ') return false;
  p = ' ';
  return true;
}

void AbsentPartners::reconcile(LetterSet in_quote, const Assignments& assigned) {
  for (int l = 0; l < kLetters; ++l) {
    char& p = slots_[static_cast<std::size_t>(l)];
    if (p != ' ' && (in_quote.contains(l) || assigned_capital(assigned, p))) p = ' ';
  }
}

// Reconciles a copy and compares, so the test follows the same rule as reconcile and the partners
// stay untouched.
bool AbsentPartners::agrees(LetterSet in_quote, const Assignments& assigned) const {
  AbsentPartners kept = *this;
  kept.reconcile(in_quote, assigned);
  return kept == *this;
}

Assignments AbsentPartners::completed(const Assignments& assigned) const {
  Assignments out = assigned;
  // The quote's assignment wins: a slot fills only a letter that has no capital there.
  for (std::size_t l = 0; l < out.size(); ++l)
    if (slots_[l] != ' ' && !is_capital(out[l])) out[l] = slots_[l];
  return out;
}

std::string encode_absent(const AbsentPartners& partners) {
  std::string out(kKey);
  for (char p : partners.slots()) out += p == ' ' ? kNoLetter : p;
  return out;
}

std::optional<AbsentPartners> decode_absent(std::string_view line) {
  if (line.size() != kKey.size() + kLetters || line.substr(0, kKey.size()) != kKey)
    return std::nullopt;
  line.remove_prefix(kKey.size());
  AbsentPartners partners;
  // Decoding knows no quote, so only the line itself is checked; fitting the partners to a quote
  // is left to agrees and reconcile.
  const Assignments none{};
  for (int l = 0; l < kLetters; ++l) {
    const char c = line[static_cast<std::size_t>(l)];
    // Skipped before the duplicate test below, since the dot may repeat.
    if (c == kNoLetter) continue;
    // Each capital once: giving it again would quietly take it from the first.
    if (!is_capital(c) || line.find(c) != static_cast<std::size_t>(l)) return std::nullopt;
    partners.give(l, c, LetterSet{}, none);
  }
  return partners;
}

std::optional<std::string> absent_line(const AbsentPartners& partners) {
  if (partners.empty()) return std::nullopt;
  std::string out = kLabel;
  // Q at x and J at z add "x=Q z=J" to the label; the length test puts a space before each pair
  // but the first.
  for (int l = 0; l < kLetters; ++l)
    if (const char p = partners.partner(l); p != ' ')
      out.append(out.size() > std::string_view(kLabel).size() ? " " : "")
          .append(1, static_cast<char>('a' + l))
          .append(1, '=')
          .append(1, p);
  return out;
}

}  // namespace workbench
