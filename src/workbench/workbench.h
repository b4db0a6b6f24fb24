// The solver's workbench: what a solver works out by hand from a cipher text and a partial key,
// as values with the lines a window page shows. Repeated sequences, contacts and a vowel
// statistic for the analysis; every run of the key's two lines and the keyword shift for the
// key window; partners for the letters a quote lacks and tentative marks, with their solve file
// lines; and pattern words ranked by how common they are and checked against each other.
// Nothing here draws, and nothing assigns a letter: the statistics are counts of the cipher
// text, the pattern words what the word lists hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "lines/line_reader.h"

namespace workbench {

using cryptoquote::Assignments;  // per cipher letter a to z its capital, or a space
constexpr int kLetters = cryptoquote::kLetters;

// The lines of one page of a window.
using Page = std::vector<std::string>;

// A set of letters a to z, one bit each.
class LetterSet {
 public:
  constexpr LetterSet() = default;
  constexpr explicit LetterSet(std::uint32_t bits) : bits_(bits & kAll) {}
  constexpr bool contains(int letter) const { return ((bits_ >> letter) & 1U) != 0; }
  constexpr void insert(int letter) { bits_ |= 1U << letter; }
  constexpr void erase(int letter) { bits_ &= ~(1U << letter); }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint32_t bits() const { return bits_; }
  friend constexpr bool operator==(LetterSet, LetterSet) = default;

  static constexpr std::uint32_t kAll = (1U << kLetters) - 1;

 private:
  std::uint32_t bits_ = 0;
};

// --- The cipher text -------------------------------------------------------------------------

// Where a letter stands in the quote: buffer row 0 to 6 and column 1 to 64.
struct Place {
  int row = 0;
  int column = 0;
};

// The cipher letters of a quote as typed, in reading order, and the stretches of them that are
// read without a break: the parts of words between apostrophes, or, for five-letter groups,
// the whole text, across the groups' and the rows' breaks.
struct CipherText {
  std::string letters;
  std::vector<Place> places;                                   // per letter
  std::vector<std::pair<std::size_t, std::size_t>> stretches;  // [begin, end) of letters
  bool groups = false;
};
CipherText cipher_text(const cryptoquote::Puzzle& puzzle);
LetterSet occurring(const CipherText& text);
// "2:17": the line (1 to 7) and column (1 to 64) of letter `index`.
std::string place_name(const CipherText& text, std::size_t index);

// --- Repeats ---------------------------------------------------------------------------------

// A sequence of three letters or more that occurs more than once inside the stretches.
struct Repeat {
  std::string letters;
  std::vector<std::size_t> at;  // the index of each occurrence's first letter, in order
};
// Every repeat that is not part of a longer one occurring as often; the longest first, then the
// most frequent, then in the order they first occur.
std::vector<Repeat> find_repeats(const CipherText& text);
// Pages of `rows` lines of at most `width`: a heading, then each repeat with its count and the
// places of its occurrences.
std::vector<Page> repeat_pages(const CipherText& text, const std::vector<Repeat>& repeats,
                               std::size_t rows, std::size_t width);

// --- Contacts --------------------------------------------------------------------------------

// What stands next to a cipher letter inside the stretches.
struct Contact {
  int letter = 0;
  int count = 0;
  std::array<int, kLetters> before{};  // per letter, how often it stands just before this one
  std::array<int, kLetters> after{};
  int variety_before() const;  // how many different letters stand before it
  int variety_after() const;
};
// The letters that occur, the most frequent first, ties in alphabetical order.
std::vector<Contact> find_contacts(const CipherText& text);
// Pages of `rows` lines: a heading, then per letter its count, how many different letters
// precede and follow it, and its three commonest neighbours on either side.
std::vector<Page> contact_pages(const std::vector<Contact>& contacts, std::size_t rows);

// --- Vowels ----------------------------------------------------------------------------------

// Sukhotin's method: vowels stand next to consonants more often than to each other. From the
// symmetric table of letters standing side by side (a letter beside itself not counted), the
// letter with the largest sum of contacts becomes a vowel and every other letter's sum loses
// twice its contacts with it, until no remaining letter has a positive sum. The letters in the
// order chosen (ties: the more frequent, then alphabetical). A statistic, never a key.
std::vector<int> likely_vowels(const CipherText& text);
// "likely vowels: q j x e" and, where `width` leaves room, what the figure is; or a line saying
// the text is too short to tell.
std::string vowel_line(const std::vector<int>& vowels, std::size_t width);

// --- The key window's workbench --------------------------------------------------------------

// The two lines of the key: under each plaintext capital A to Z the cipher letter standing for
// it, and under each cipher letter a to z its capital; a space where nothing is assigned.
std::string cipher_under_plain(const Assignments& letters);
std::string plain_under_cipher(const Assignments& letters);

// Letters in adjacent places that follow one another in the alphabet (z before a), three or
// more; or two such runs with one empty place between them where the letter missing from the
// sequence would go, that letter standing nowhere else in the line, three letters or more in all.
struct KeyRun {
  int start = 0;       // the first place
  std::string places;  // "nopq", or with the empty place "no_q"
  bool gapped() const;
};
// Every run of a line of places, by the place it starts at; at one place the unbroken run first.
std::vector<KeyRun> key_runs(std::string_view line);
// Lines of at most `width`: every run of the two key lines with the place it starts at, named by
// the letter over it (`fghij at F`, `no_q at n`).
std::vector<std::string> key_run_lines(const Assignments& letters, std::size_t width);

// Both alphabets keyed with one keyword, the cipher one slid `shift` places along the plain one:
// the plaintext letter in place i of `alphabet` stands for the cipher letter in place i + shift.
struct KeywordShift {
  int shift = 0;
  std::string alphabet;  // 26 places, lower case, a space where no pair puts a letter
  int pairs = 0;         // the assigned pairs that were placed
  int in_order = 0;      // neighbouring places holding letters that follow one another
  int ascending = 0;     // letters in the longest stretch in alphabetical order (blanks skipped)
};
// The shift at which the assigned pairs line up best into an order with the runs a keyword's
// alphabet has, the alphabet turned so that its longest ascending stretch ends it; nothing
// when that stretch holds fewer than twelve letters (as keys of other kinds give), or two shifts
// do equally well.
std::optional<KeywordShift> keyword_shift(const Assignments& letters);
// Two lines, the plain alphabet over the cipher alphabet slid by the shift, each plaintext
// capital over its cipher letter, after a line naming the shift; or one line saying no shift
// fits.
std::vector<std::string> keyword_shift_lines(const std::optional<KeywordShift>& found);

// --- Partners of absent letters --------------------------------------------------------------

// Capitals given to cipher letters the quote does not hold, to complete a key: they change no
// letter of the quote, and a capital an assigned letter holds is never one of them.
class AbsentPartners {
 public:
  char partner(int letter) const { return slots_[static_cast<std::size_t>(letter)]; }
  bool empty() const;
  // Gives `capital` to `letter`, taking it from another absent letter that had it; refused
  // (false) when the quote holds the letter or an assigned letter holds the capital.
  bool give(int letter, char capital, LetterSet in_quote, const Assignments& assigned);
  bool take_back(int letter);
  // Drops the partners of letters the quote now holds and capitals now assigned.
  void reconcile(LetterSet in_quote, const Assignments& assigned);
  // Whether every partner is one that `give` would accept.
  bool agrees(LetterSet in_quote, const Assignments& assigned) const;
  // The assignments with the partners added, for the key window.
  Assignments completed(const Assignments& assigned) const;
  const Assignments& slots() const { return slots_; }
  friend bool operator==(const AbsentPartners&, const AbsentPartners&) = default;

 private:
  Assignments slots_ = blank();
  static Assignments blank();
};
// The solve file's line: "absent " and per cipher letter a to z its partner or a point.
std::string encode_absent(const AbsentPartners& partners);
// The partners of such a line, or nothing when it is damaged (another key, another length, a
// byte that is neither a capital nor a point, a capital twice).
std::optional<AbsentPartners> decode_absent(std::string_view line);
// The key window's line that lists them apart: "Absent   x=J z=Q", or nothing without any.
std::optional<std::string> absent_line(const AbsentPartners& partners);

// --- Tentative marks -------------------------------------------------------------------------

// The cipher letters whose assignment is pencilled in, not sure.
using TentativeMarks = LetterSet;
// The solve file's line: "tentative " and per cipher letter a to z the letter itself when it is
// marked, or a point.
std::string encode_tentative(TentativeMarks marks);
std::optional<TentativeMarks> decode_tentative(std::string_view line);
// The marks of letters that still have an assignment.
TentativeMarks reconcile(TentativeMarks marks, const Assignments& assigned);
// The key window's line that lists them apart: "Pencil   e=T z=Q", the marked letters with their
// assignments; nothing without any.
std::optional<std::string> tentative_line(TentativeMarks marks, const Assignments& assigned);

// --- Pattern words ---------------------------------------------------------------------------

// Debian's word lists, the commonest words first: wamerican-small, wamerican, wamerican-large.
inline constexpr std::array<const char*, 3> kTierPaths = {
    "/usr/share/dict/american-english-small",
    "/usr/share/dict/american-english",
    "/usr/share/dict/american-english-large",
};

// Letters replaced by A, B, C... in the order they first appear, an apostrophe kept: "xyzx" is
// "ABCA", "dpo'u" is "ABC'D". A capital is a symbol of its own ("xyzxE" is
// "ABCAD").
std::string letter_pattern(std::string_view word);

// What fits: the pattern, the plaintext letter known at a place (0 elsewhere), and the letters
// an unknown place may not take.
struct WordQuery {
  std::string pattern;
  std::string known;
  LetterSet taken;
};
// A cipher word with the assignments so far: an unassigned letter takes no capital another
// cipher letter holds.
WordQuery query_for(std::string_view cipher, const Assignments& letters);
// A pattern typed by the person: lower case letters are unknown letters (the same letter the
// same), capitals known plaintext letters, apostrophes kept (`xyzxE`). Nothing when it holds
// anything else or no letter.
std::optional<WordQuery> parse_pattern(std::string_view typed);

// Word lists in tiers, read a slice at a time so that reading never holds up a key. A word's
// tier is the first list that holds it. Once read, the words are kept in one buffer, each once,
// grouped by pattern, each group in rank order: by tier, then alphabetically.
class RankedWords {
 public:
  using Id = std::uint32_t;
  explicit RankedWords(std::vector<std::string> paths);
  RankedWords(RankedWords&&) noexcept;
  RankedWords& operator=(RankedWords&&) noexcept;
  ~RankedWords();

  // Reads about `bytes` more, or takes one more step of putting the words in order; false once
  // every list is in (or none could be opened).
  bool read_slice(std::size_t bytes = kSliceBytes);
  void read_rest();
  bool done() const { return done_; }
  // None of the lists could be opened (known once they have been tried).
  bool missing() const { return done_ && opened_ == 0; }
  std::size_t size() const { return tier_.size(); }

  std::string_view word(Id id) const;
  int tier(Id id) const { return tier_[id]; }
  // The words that fit, in rank order.
  std::vector<Id> fits(const WordQuery& query) const;

  static constexpr std::size_t kSliceBytes = 64 * 1024;

 private:
  void reserve();
  void add(std::string_view line);
  void begin_ordering();
  bool order_step();

  std::vector<std::string> paths_;
  std::size_t next_path_ = 0;
  int opened_ = 0;
  lines::LineReader reader_;
  bool done_ = false;

  // While reading and ordering: every plain word once, with its tier and its pattern's hash.
  struct Loading;
  std::unique_ptr<Loading> loading_;

  // Once read: the words of each group one after another, the groups by their pattern's hash.
  std::string text_;
  std::vector<std::uint32_t> start_{0};
  std::vector<std::uint8_t> tier_;
  std::vector<std::uint32_t> group_key_;
  std::vector<Id> group_first_{0};  // and past the last group, size()
};

// The fits of one distinct cipher word, those that the other words rule out marked.
struct WordFits {
  std::string cipher;
  std::vector<RankedWords::Id> fits;  // rank order
  std::vector<bool> ruled_out;        // per fit
  std::size_t left = 0;               // fits not ruled out
};
// Each distinct cipher word, longest first, with its fits. A fit is ruled out when it gives a
// cipher letter a plaintext letter that no remaining fit of another word holding that letter
// gives it, repeated until nothing more is ruled out. A word without any fit in the lists
// (a name, say) rules out nothing; nor do the words first left without a fit when the others
// contradict them, the check then made again without them.
std::vector<WordFits> cross_check(const std::vector<std::string>& cipher_words,
                                  const Assignments& letters, const RankedWords& words);

// A line of a pattern page and the stretches of it to show dimmed: the fits ruled out.
struct PatternLine {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> dimmed;  // (column, length)
};
using PatternPage = std::vector<PatternLine>;
inline constexpr std::size_t kFitsListed = 20;
// Pages of `rows` lines of at most `width`: each word with its pattern and its number of fits
// (and of those ruled out), then its first twenty fits, those left first, in rank order; a word
// left with one fit says so ("sometimes: the only fit"); a longer list ends with how many more
// there are, which fit_pages shows.
std::vector<PatternPage> pattern_pages(const std::vector<WordFits>& checked,
                                       const RankedWords& words, std::size_t rows,
                                       std::size_t width);
// Every fit of one word, paged, each page headed by the word.
std::vector<PatternPage> fit_pages(const WordFits& word, const RankedWords& words, std::size_t rows,
                                   std::size_t width);
// The fits of a typed pattern, paged, each page headed by the pattern and their number.
std::vector<PatternPage> lookup_pages(std::string_view typed, const RankedWords& words,
                                      std::size_t rows, std::size_t width);

}  // namespace workbench
