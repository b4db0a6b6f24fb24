// Keys in which no letter stands for itself: random ones, and keyed alphabets.
#include <algorithm>
#include <numeric>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

// Makes substitution keys, each stored as the cipher letter for every plain letter, in which no
// letter stands for itself. A random key is a shuffled alphabet; a keyed one slides a cipher
// alphabet along a plain one and picks among the shifts that leave no letter fixed. The line
// functions rebuild the two alphabets of a finished key from its kind and first keyword, and
// keywords themselves can be drawn from a word list. All chance comes from the caller's Rng, so
// the order of the draws is part of the result.
constexpr int kLetters = cryptoquote::kLetters;
constexpr std::string_view kStraight = "abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kMinKeyword = 5, kMaxKeyword = 10;

bool is_lower_word(std::string_view w) {
  return !w.empty() && w.size() <= cryptoquote::kLetters &&
         std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool uses_plain_keyword(Kind kind) {
  return kind == Kind::kK1 || kind == Kind::kK3 || kind == Kind::kK4;
}

// The cipher alphabet that is set against the plain line at some shift.
std::string cipher_base(Kind kind, std::string_view keyword1, std::string_view keyword2) {
  // K1 takes the default: its keyword goes into the plain line, and the cipher line stays
  // straight.
  switch (kind) {
    case Kind::kK2:
    case Kind::kK3:
      return keyed_alphabet(keyword1);
    case Kind::kK4:
      return keyed_alphabet(keyword2);
    default:
      return std::string(kStraight);
  }
}

}  // namespace

Key random_key(Rng& rng) {
  // Shuffled until no letter is in its own place: uniform over the derangements, and about
  // e tries on average.
  Key key;
  for (;;) {
    std::iota(key.cipher_of.begin(), key.cipher_of.end(), 'a');
    // Place i swaps with one of the places 0 to i, itself included; leaving itself out would make
    // some orders impossible.
    for (int i = kLetters - 1; i > 0; --i)
      std::swap(key.cipher_of[static_cast<std::size_t>(i)],
                key.cipher_of[rng.below(static_cast<std::uint32_t>(i) + 1)]);
    bool fixed = false;
    for (int i = 0; i < kLetters; ++i)
      fixed |= key.cipher_of[static_cast<std::size_t>(i)] == 'a' + i;
    if (!fixed) return key;
  }
}

// Keeps the first occurrence of each letter of the keyword, then of the alphabet: "letter" gives
// "letrabcdfghijkmnopqsuvwxyz". The result has all 26 letters whatever the keyword, since other
// characters are skipped.
std::string keyed_alphabet(std::string_view keyword) {
  std::string out;
  for (char c : std::string(keyword) + std::string(kStraight))
    if (c >= 'a' && c <= 'z' && out.find(c) == std::string::npos) out += c;
  return out;
}

std::optional<Key> keyed_key(Kind kind, std::string_view keyword1, std::string_view keyword2,
                             Rng& rng) {
  if (kind == Kind::kAristocrat || kind == Kind::kPatristocrat || !is_lower_word(keyword1))
    return std::nullopt;
  // The alphabets are compared, not the words, since different words can give the same one. Two
  // equal alphabets would make a K3 key.
  if (kind == Kind::kK4 &&
      (!is_lower_word(keyword2) || keyed_alphabet(keyword1) == keyed_alphabet(keyword2)))
    return std::nullopt;
  const std::string plain =
      uses_plain_keyword(kind) ? keyed_alphabet(keyword1) : std::string(kStraight);
  const std::string cipher = cipher_base(kind, keyword1, keyword2);
  std::vector<int> shifts;
  // Shift s sets cipher[(i + s) % 26] under plain[i]. For K3 both lines are the same, so shift 0
  // fixes every letter and the other 25 fix none.
  for (int s = 0; s < kLetters; ++s) {
    bool fixed = false;
    for (int i = 0; i < kLetters; ++i)
      fixed |= plain[static_cast<std::size_t>(i)] ==
               cipher[static_cast<std::size_t>((i + s) % kLetters)];
    if (!fixed) shifts.push_back(s);
  }
  if (shifts.empty()) return std::nullopt;
  const int s = shifts[rng.below(static_cast<std::uint32_t>(shifts.size()))];
  Key key;
  // The key is indexed by plain letter, not by place in the line. For K1 with "letter" and shift
  // 1, l becomes b, e becomes c and t becomes d.
  for (int i = 0; i < kLetters; ++i)
    key.cipher_of[static_cast<std::size_t>(plain[static_cast<std::size_t>(i)] - 'a')] =
        cipher[static_cast<std::size_t>((i + s) % kLetters)];
  key.keyword1 = keyword1;
  if (kind == Kind::kK4) key.keyword2 = keyword2;
  return key;
}

std::string plain_line(Kind kind, const Key& key) {
  return uses_plain_keyword(kind) ? keyed_alphabet(key.keyword1) : std::string(kStraight);
}

// Reading the key along the plain line gives back the cipher alphabet, turned by the shift that
// was chosen.
std::string cipher_line(Kind kind, const Key& key) {
  std::string line = plain_line(kind, key);
  for (char& c : line) c = key.cipher_of[static_cast<std::size_t>(c - 'a')];
  return line;
}

// Returns fewer than `count` words, perhaps none, when the list has too few that qualify.
std::vector<std::string> draw_keywords(std::istream& words, std::size_t count, Rng& rng) {
  // A reservoir over the words that qualify, then shuffled, since its slots keep some order.
  std::vector<std::string> drawn;
  std::uint32_t seen = 0;
  for (std::string line; std::getline(words, line);) {
    // getline leaves the carriage return of a CRLF line, which would fail the lower-case test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < kMinKeyword || line.size() > kMaxKeyword || !is_lower_word(line)) continue;
    if (std::find(drawn.begin(), drawn.end(), line) != drawn.end()) continue;
    ++seen;
    if (drawn.size() < count) {
      drawn.push_back(line);
    } else if (const std::uint32_t j = rng.below(seen); j < count) {
      // With count 8, the ninth word draws j from 0 to 8 and so gets a slot 8 times in 9.
      drawn[j] = line;
    }
  }
  for (std::size_t i = drawn.size(); i > 1; --i)
    std::swap(drawn[i - 1], drawn[rng.below(static_cast<std::uint32_t>(i))]);
  return drawn;
}

}  // namespace puzzlemaker
