// Making a puzzle: a quotation, a key, the rows enciphered; and the puzzle in the quote buffer.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

// Keywords drawn in one reading of the word list; a keyword that no shift can use is rare.
constexpr std::size_t kKeywordDraw = 8;
// Keeps the key's numbers apart from those that pick the quotation.
constexpr std::uint64_t kKeySalt = 0x6B6579ull;  // "key"

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
// Only for a lower-case letter; callers test or know that first.
char upper(char c) { return static_cast<char>(c - 'a' + 'A'); }

// Tries the words in order until one makes a key. K4 takes them in pairs, so an odd word at the
// end goes unused.
std::optional<Key> keyed_from(Kind kind, const std::vector<std::string>& words, Rng& rng) {
  const std::size_t step = kind == Kind::kK4 ? 2 : 1;
  for (std::size_t i = 0; i + step <= words.size(); i += step)
    if (auto key = keyed_key(kind, words[i], step == 2 ? words[i + 1] : "", rng)) return key;
  return std::nullopt;
}

}  // namespace

// The inverse of cipher_of: if a is enciphered as q, the entry for q is a. The key must hold each
// letter once, or some entries would stay zero.
CipherOf plain_of(const Key& key) {
  CipherOf plain{};
  for (int p = 0; p < cryptoquote::kLetters; ++p)
    plain[static_cast<std::size_t>(key.cipher_of[static_cast<std::size_t>(p)] - 'a')] =
        static_cast<char>('a' + p);
  return plain;
}

std::string_view kind_name(Kind kind) {
  // Indexed by the value of the kind, so the order here must follow the enumerators.
  constexpr std::string_view kNames[] = {"", "K1", "K2", "K3", "K4", "P"};
  return kNames[static_cast<int>(kind)];
}

// The case of the name does not matter: "k3" and "K3" both give Kind::kK3.
std::optional<Kind> kind_from_name(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = is_lower(c) ? upper(c) : c;
  for (Kind k :
       {Kind::kAristocrat, Kind::kK1, Kind::kK2, Kind::kK3, Kind::kK4, Kind::kPatristocrat})
    if (n == kind_name(k)) return k;
  return std::nullopt;
}

MadePuzzle encipher(const Quotation& quotation, Kind kind, const Key& key) {
  MadePuzzle made;
  made.kind = kind;
  made.key = key;
  // Capitals are folded to lower case first; anything that is not a letter passes through
  // unchanged.
  auto enciphered = [&](char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return is_lower(c) ? key.cipher_of[static_cast<std::size_t>(c - 'a')] : c;
  };
  // Only the letters survive here: spaces, punctuation and the quotation's own row breaks are
  // lost, and the text is cut into groups of kGroupSize, the last perhaps shorter.
  if (kind == Kind::kPatristocrat) {
    std::string letters;
    for (const std::string& row : quotation.rows)
      for (char c : row)
        if (is_lower(enciphered(c))) letters += enciphered(c);
    std::string row;
    for (std::size_t i = 0; i < letters.size(); i += kGroupSize) {
      const std::string group = letters.substr(i, kGroupSize);
      // The 1 is the space before the group. A group that does not fit starts the next row, so
      // none is split.
      if (!row.empty() && row.size() + 1 + group.size() > static_cast<std::size_t>(kQuoteWidth)) {
        made.cipher_rows.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : " ") + group;
    }
    if (!row.empty()) made.cipher_rows.push_back(row);
  } else {
    for (const std::string& row : quotation.rows) {
      std::string out = row;
      for (char& c : out) c = enciphered(c);
      made.cipher_rows.push_back(out);
    }
  }
  // The answer is worked back from the finished cipher rows, so it matches them cell for cell, in
  // the regrouped kind too. Its letters are capitals.
  const CipherOf plain = plain_of(key);
  for (std::string row : made.cipher_rows) {
    for (char& c : row)
      if (is_lower(c)) c = upper(plain[static_cast<std::size_t>(c - 'a')]);
    made.answer_rows.push_back(row);
  }
  return made;
}

// The same files, kind, seed and word list give the same puzzle. The quotation is chosen first, so
// its error is the one reported when a keyword is lacking too.
Made make_puzzle(const std::vector<std::filesystem::path>& files, Kind kind, std::uint64_t seed,
                 std::istream* words) {
  const std::optional<Quotation> quotation = choose_quotation(files, seed, kind);
  if (!quotation) return MakeError::kNoQuotation;
  Rng rng(seed ^ kKeySalt);
  std::optional<Key> key;
  if (kind == Kind::kAristocrat || kind == Kind::kPatristocrat) {
    key = random_key(rng);
  } else if (words) {
    // The keywords and then the shift come from one generator; another draw before or between them
    // would change what a seed makes.
    key = keyed_from(kind, draw_keywords(*words, kKeywordDraw, rng), rng);
  }
  // Also reached when a keyed kind was given no word list.
  if (!key) return MakeError::kNoKeyword;
  MadePuzzle made = encipher(*quotation, kind, *key);
  made.seed = seed;
  return made;
}

Made make_puzzle(const std::vector<std::filesystem::path>& files, Kind kind, std::uint64_t seed,
                 const std::filesystem::path& word_list) {
  if (kind == Kind::kAristocrat || kind == Kind::kPatristocrat)
    return make_puzzle(files, kind, seed, nullptr);
  std::ifstream words(word_list);
  // A list that cannot be opened is passed as null and ends as kNoKeyword.
  return make_puzzle(files, kind, seed, words ? &words : nullptr);
}

Made make_day_puzzle(const std::vector<std::filesystem::path>& files, const Date& date) {
  Made made = make_puzzle(files, Kind::kAristocrat, day_seed(date), nullptr);
  // The day is set only on a puzzle that was made; an error is returned as it is.
  if (auto* m = std::get_if<MadePuzzle>(&made)) m->day = date;
  return made;
}

void put_into(const MadePuzzle& made, cryptoquote::Puzzle& puzzle) {
  // The rows are blanked first because only the cells under the new text are written below.
  puzzle.clear_rows();
  for (std::size_t r = 0; r < made.cipher_rows.size() && r < std::size_t{cryptoquote::kLines};
       ++r) {
    const std::string& row = made.cipher_rows[r];
    // Text beyond the last cell is cut off, as rows beyond kLines are left out.
    const std::size_t n = std::min(row.size(), std::size_t{cryptoquote::kLastCell});
    std::memcpy(&puzzle.quote[r][cryptoquote::kFirstCell], row.data(), n);
    // The length is raised to cover the text but never lowered here.
    puzzle.len[r] = std::max(puzzle.len[r], static_cast<int>(n));
  }
  std::fill(puzzle.abc, puzzle.abc + cryptoquote::kLetters, cryptoquote::kNone);
  puzzle.clear_history();
  // Comes last, since the counts must be taken from the new rows.
  puzzle.recount();
}

// Only letters that occur in the cipher rows are compared; an assignment to any other is ignored.
// If t is enciphered as x, entry 23 must hold T.
bool solved_by(const MadePuzzle& made, const cryptoquote::Assignments& assigned) {
  const CipherOf plain = plain_of(made.key);
  for (const std::string& row : made.cipher_rows)
    for (char c : row)
      if (is_lower(c) && assigned[static_cast<std::size_t>(c - 'a')] !=
                             upper(plain[static_cast<std::size_t>(c - 'a')]))
        return false;
  return true;
}

}  // namespace puzzlemaker
