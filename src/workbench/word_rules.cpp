// What a word must be to fit a cipher word or a typed pattern.
#include "workbench/workbench.h"

namespace workbench {

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string letter_pattern(std::string_view word) {
  std::array<char, 2 * kLetters> given{};  // lower case letters, then capitals
  char next = 'A';
  std::string out;
  out.reserve(word.size());
  for (char c : word) {
    if (!is_lower(c) && !is_capital(c)) {
      out += c;
      continue;
    }
    // Lower case takes places 0 to 25 and capitals 26 to 51, so 'e' and 'E' get separate symbols;
    // 0 means not met yet.
    char& p = given[static_cast<std::size_t>(is_lower(c) ? c - 'a' : kLetters + c - 'A')];
    if (p == 0) p = next++;
    out += p;
  }
  return out;
}

WordQuery query_for(std::string_view cipher, const Assignments& letters) {
  WordQuery q{letter_pattern(cipher), std::string(cipher.size(), '\0'), {}};
  // Capitals of this word's own letters go in too; that does no harm, since `fits` looks at
  // `taken` only where `known` is 0.
  for (char p : letters)
    if (is_capital(p)) q.taken.insert(p - 'A');
  for (std::size_t i = 0; i < cipher.size(); ++i) {
    if (!is_lower(cipher[i])) continue;
    const char p = letters[static_cast<std::size_t>(cipher[i] - 'a')];
    // Lower case, because `fits` compares it with the lists' words, which are stored that way.
    if (is_capital(p)) q.known[i] = static_cast<char>(p - 'A' + 'a');
  }
  return q;
}

std::optional<WordQuery> parse_pattern(std::string_view typed) {
  // `taken` stays empty: the pattern already keeps unknown letters apart from typed capitals. "xE"
  // is "AB", so "ee", which is "AA", cannot fit.
  WordQuery q{letter_pattern(typed), std::string(typed.size(), '\0'), {}};
  bool letters = false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (is_capital(c)) q.known[i] = static_cast<char>(c - 'A' + 'a');
    if (!is_lower(c) && !is_capital(c) && c != '\'') return std::nullopt;
    letters = letters || c != '\'';
  }
  // Empty input and apostrophes alone pass the loop and are refused here.
  if (!letters) return std::nullopt;
  return q;
}

}  // namespace workbench
