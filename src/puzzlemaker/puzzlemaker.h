// Puzzles made for the person to solve: quotations from fortune files, keys in which no letter
// stands for itself (random, keyed as the American Cryptogram Association defines K1 to K4, or a
// Patristocrat's), the puzzle of a day, a made puzzle as a value with a compact text form, and
// the clock of its solving. Pure: files are read when asked, nothing is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "words/word_list.h"

namespace puzzlemaker {

// --- Random numbers: fixed algorithms, so a seed gives the same numbers on every machine ---

// One step of splitmix64 over `x`: a good 64-bit mix, used to hash and to seed.
std::uint64_t mix64(std::uint64_t x);
// FNV-1a over the bytes, then mixed.
std::uint64_t hash_text(std::string_view text);

// xoshiro256** seeded through splitmix64.
class Rng {
 public:
  explicit Rng(std::uint64_t seed);
  std::uint64_t next();
  // Uniform in [0, n); n > 0.
  std::uint32_t below(std::uint32_t n);

 private:
  std::array<std::uint64_t, 4> s_{};
};

// --- Quotations ---

constexpr int kQuoteRows = 7;    // the quote window's lines
constexpr int kQuoteWidth = 64;  // cells typed per line
constexpr int kMinLetters = 40;  // in the quotation, its attribution not counted
// A Patristocrat's letters in groups of this many, a space between groups.
constexpr int kGroupSize = 5;

enum class Kind { kAristocrat, kK1, kK2, kK3, kK4, kPatristocrat };

// "K2", "P", "" for an aristocrat: the name in `/N=` and in a puzzle's description.
std::string_view kind_name(Kind kind);
std::optional<Kind> kind_from_name(std::string_view name);  // case-insensitive; "" is aristocrat

// The characters that an ASCII keyboard would type for UTF-8 text: typographic quotes, dashes,
// no-break spaces and the ellipsis become their look-alikes (as the entry editor takes pasted
// text); nothing when the text holds anything else but printable ASCII and white space, or is
// not UTF-8.
std::optional<std::string> ascii_text(std::string_view utf8);

enum class Refusal {
  kNotText,        // a character that is not a letter, digit, punctuation or white space
  kNoAttribution,  // no last line of the form "-- Author"
  kTooFewLetters,  // fewer than kMinLetters letters before the attribution
  kTooLong,        // more than the quote window's rows when wrapped (or a word wider than a row)
};

// A quotation wrapped at word breaks into rows of at most kQuoteWidth characters, single spaces
// between words; its attribution, "-- Author", starts on a row of its own after the text.
struct Quotation {
  std::vector<std::string> rows;
  int attribution_row = 0;
  bool operator==(const Quotation&) const = default;
};

// A fortune entry (its lines, without the `%` that ends it) as a quotation for a puzzle of
// `kind`, or why it is not one. A Patristocrat's groups must fit the window too.
std::variant<Quotation, Refusal> to_quotation(std::string_view entry,
                                              Kind kind = Kind::kAristocrat);

// The quotation as a fortune entry, as a collection filtered ahead of time holds it: its text on
// one line and its attribution on the next, which to_quotation takes back to the same rows.
std::string fortune_entry(const Quotation& quotation);

// --- Where quotations come from ---

// Debian's fortunes-min and fortunes install their files here; off/ beneath it is never read.
inline constexpr const char* kFortuneFolder = "/usr/share/games/fortunes";

// The files of a collection, sorted by name: the user's own file, or the fortune files of the
// user's folder when one is named (KORVANEX_QUOTES), else those of `fortunes`. A folder's files
// are its regular files but strfile's indexes (.dat), the .u8 links beside them, hidden files
// and links into an off/ folder; its subfolders are not read.
std::vector<std::filesystem::path> collection_files(
    const std::optional<std::filesystem::path>& user,
    const std::filesystem::path& fortunes = kFortuneFolder);

// Calls `each` with every non-empty entry of a fortune file (entries end at a line holding only
// `%`), read in blocks; false when the file cannot be read.
bool for_each_entry(const std::filesystem::path& file,
                    const std::function<void(std::string_view entry)>& each);

// The quotation that `seed` picks from the files: of the entries that make a quotation of
// `kind`, the one whose letters hash lowest under the seed. The pick depends on the entries'
// contents alone, not on the files' order or names, so a collection filtered ahead of time (the
// web edition's) picks as the fortune files it came from. Nothing when no entry qualifies.
std::optional<Quotation> choose_quotation(const std::vector<std::filesystem::path>& files,
                                          std::uint64_t seed, Kind kind = Kind::kAristocrat);

// --- Keys ---

// Per plaintext letter a to z its cipher letter (lower case).
using CipherOf = std::array<char, cryptoquote::kLetters>;

struct Key {
  CipherOf cipher_of{};
  std::string keyword1;  // K1, K2, K3: the keyword; K4: the plain alphabet's
  std::string keyword2;  // K4: the cipher alphabet's
  bool operator==(const Key&) const = default;
};

// Per cipher letter the plaintext letter it stands for.
CipherOf plain_of(const Key& key);

// A uniformly random derangement: no letter stands for itself.
Key random_key(Rng& rng);

// The keyword's letters, each at its first place, then the rest of the alphabet in order.
std::string keyed_alphabet(std::string_view keyword);

// A keyed key of kind K1 to K4 from its keyword(s) (`keyword2` for K4 only; lower-case words of
// at most 26 letters, two that give different alphabets), the cipher
// alphabet set against the plain one at a shift drawn from those that leave no letter standing
// for itself; nothing when no shift does.
std::optional<Key> keyed_key(Kind kind, std::string_view keyword1, std::string_view keyword2,
                             Rng& rng);

// The two alphabets of the key as the ACA writes them, letter over letter: the plain line
// (keyed for K1, K3 and K4, straight otherwise) and the cipher letter under each of its letters.
std::string plain_line(Kind kind, const Key& key);
std::string cipher_line(Kind kind, const Key& key);

// Up to `count` different keywords drawn at random from a word list, one word a line: lower-case
// words of 5 to 10 letters only. The list is read once, keeping only the draw.
std::vector<std::string> draw_keywords(std::istream& words, std::size_t count, Rng& rng);

// --- The made puzzle ---

struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;
};
// "2027-01-04" and back; nothing for text that is not a calendar date of that form.
std::optional<Date> parse_date(std::string_view text);
std::string date_text(const Date& date);
Date next_day(const Date& date);
// The seed of a day's puzzle: a hash of its date's text.
std::uint64_t day_seed(const Date& date);

struct MadePuzzle {
  Kind kind = Kind::kAristocrat;
  // Lower-case cipher letters, as the quote buffer holds them; a Patristocrat's in groups.
  std::vector<std::string> cipher_rows;
  // The same rows solved: each cipher letter's plaintext capital in its place.
  std::vector<std::string> answer_rows;
  Key key;
  std::uint64_t seed = 0;
  std::optional<Date> day;  // a puzzle of the day
  bool operator==(const MadePuzzle&) const = default;
};

// The quotation enciphered by the key: an aristocrat's (and a keyed one's) rows keep the words
// and everything but letters; a Patristocrat's are its letters alone, in groups, wrapped.
MadePuzzle encipher(const Quotation& quotation, Kind kind, const Key& key);

enum class MakeError {
  kNoQuotation,  // no file, or no entry that makes a quotation
  kNoKeyword,    // a keyed kind without a word list that gives a working keyword
};
using Made = std::variant<MadePuzzle, MakeError>;

// A new puzzle of `kind` from the seed: its quotation, and its key from the keywords of the word
// list for the keyed kinds.
Made make_puzzle(const std::vector<std::filesystem::path>& files, Kind kind, std::uint64_t seed,
                 const std::filesystem::path& word_list = words::kDefaultPath);
// The same with the word list given as a stream (opened only for the keyed kinds by the above).
Made make_puzzle(const std::vector<std::filesystem::path>& files, Kind kind, std::uint64_t seed,
                 std::istream* words);
// The puzzle of the day: an aristocrat chosen from the date and the collection alone.
Made make_day_puzzle(const std::vector<std::filesystem::path>& files, const Date& date);

// The cipher rows in the puzzle's buffer, from column 1, as if typed, with no assignment.
void put_into(const MadePuzzle& made, cryptoquote::Puzzle& puzzle);
// Whether the assignments (per cipher letter its capital) give every cipher letter of the puzzle
// its plaintext letter, so that the quote reads as the answer.
bool solved_by(const MadePuzzle& made, const cryptoquote::Assignments& assigned);

// A compact text form of the puzzle, of URL-safe characters, for the solve record and a share
// link; the decoder gives nothing for text that is damaged or not one.
std::string encode(const MadePuzzle& made);
std::optional<MadePuzzle> decode(std::string_view text);

// --- The solving clock ---

// Active time with the solving screen open: the time from each event (the screen shown, a key)
// to the next counts, but a gap longer than kPauseLimitMs counts as kPauseLimitMs, so a person
// who thinks for a while is timed, one who walks away is not.
class SolveClock {
 public:
  static constexpr std::int64_t kPauseLimitMs = 60'000;

  explicit SolveClock(std::int64_t carried_ms = 0) : total_ms_(carried_ms) {}
  // The solving screen shown; the time is any monotonic count of milliseconds.
  void open(std::int64_t now_ms);
  void key(std::int64_t now_ms);
  // The solving screen left: the gap up to now still counts.
  void close(std::int64_t now_ms);
  bool running() const { return open_; }
  std::int64_t active_ms() const { return total_ms_; }

 private:
  void add_gap(std::int64_t now_ms);
  std::int64_t total_ms_ = 0;
  std::int64_t last_ms_ = 0;
  bool open_ = false;
};

// "4:12", "0:07", "1:02:03": whole seconds, hours only from an hour on.
std::string clock_text(std::int64_t ms);

}  // namespace puzzlemaker
