// The puzzle core: a cryptoquote being entered and solved, as one value. It holds the quote
// rows and their extents, the letter tally, the assignments, the description, the file name and
// the undo history, with the operations that change them. It draws nothing and knows no screen.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cryptoquote {

constexpr int kRows = 8;            // rows 0 to 6 are the quote's lines; row 7 is a spare
constexpr int kLines = 7;           // rows that are edited, shown and counted
constexpr int kRowSize = 70;        // 69 characters and the terminator
constexpr int kRowTerminator = 69;  // index of a row's terminator
constexpr int kFirstCell = 1;       // column 0 is the margin
constexpr int kLastCell = 64;       // the last of a line's 64 cells
constexpr int kLetters = 26;
constexpr int kDescSize = 62;                      // 61 characters and a terminator
constexpr int kNameSize = 13;                      // 12 characters and a terminator
constexpr const char* kBlankName = "           ";  // 11 spaces: no file yet
constexpr char kNone = ' ';                        // a slot without an assignment
// Long enough for any solve by hand; the oldest steps go first.
constexpr std::size_t kHistoryLimit = 5000;

// Per cipher letter a to z its capital, or kNone.
using Assignments = std::array<char, kLetters>;
using Rows = char[kRows][kRowSize];

// Replaces every `what` in the zero-terminated `s` by `with`; whether any was replaced.
bool replace_all(char* s, unsigned char what, unsigned char with);

// The buffer keeps the layout the screens and quote files expect: cipher letters in lower case,
// a capital is an assigned plaintext letter, every row a string of at most 69 bytes. The arrays
// are public because the program's specified globals are these very arrays.
struct Puzzle {
  Rows quote{};
  int len[kRows]{};      // per row, an upper bound of the columns that hold text
  int abcs[kLetters]{};  // per cipher letter, its count at the last recount
  char abc[kLetters + 1] = "                          ";
  char desc[kDescSize]{};
  char quote_name[kNameSize] = "           ";
  std::deque<Assignments> history;  // the assignments before each recorded change

  // --- Rows ---
  // Every row 69 spaces and the terminator.
  void clear_rows();
  void clear_lengths() {
    for (int& l : len) l = 0;
  }
  // Writes the terminator at column 69 of row r, or of every row.
  void terminate_row(int r) { quote[r][kRowTerminator] = '\0'; }
  void terminate_rows();
  // Where row r ends: its first zero byte, at most column 69.
  int row_end(int r) const;
  // Row r from a quote file: `n` bytes (at most 69) over its start and a terminator after them.
  // Capitals are cipher letters there, as the editor stores a typed capital.
  void take_row(int r, const char* bytes, std::size_t n);
  // Stores `c` in column `col` of row r. A column at or past the row's end makes the row reach
  // it first, the zero bytes before it becoming spaces; returns whether the end moved, since
  // bytes that lay past it are then part of the row.
  bool store(int r, int col, char c);
  // A byte typed at column `col` of row r: stored as store() does, and the row's length reaching
  // that column.
  bool type(int r, int col, char c);
  // After a load: each row's length its last non-space column, a row without one keeping its own.
  void recompute_lengths();
  // The rows 0 to 6 of a solve taken up, each 69 bytes as typed (a capital read as its cipher
  // letter), rows 7 blank, and the lengths recomputed.
  void take_typed_rows(const std::array<std::string, kLines>& rows);

  // --- Name and description ---
  void set_name(std::string_view name);         // at most 12 bytes, zero-filled after
  void set_description(std::string_view text);  // at most 61 bytes, zero-filled after
  // The name and description bytes of `saved`, a copy of this puzzle that a save has named.
  void take_file_details(const Puzzle& saved);

  // --- Tally ---
  // Counts the cipher letters of rows 0 to 6 in columns 1 to len[r], up to the row's end;
  // returns the total.
  int recount();
  bool any_tallied() const;
  // From `letter`, one step by `step` (wrapping past z and a), then on in single steps the same
  // way until a letter that occurs; `letter` itself when none occurs.
  int next_tallied(int letter, int step) const;

  // --- Assignments ---
  Assignments assignments() const;
  // Every `from` in rows 0 to 7 replaced by `to`.
  void change(char from, char to);
  // The cipher letter that holds `capital`, or -1.
  int holder_of(char capital) const;
  // Assigns `capital` to `letter`: its earlier assignment undone, and `capital` taken away from
  // any other letter that held it.
  void assign(int letter, char capital);
  // Undoes the assignment of `letter`; false when it had none.
  bool take_back(int letter);
  // Undoes every assignment.
  void clear_assignments();
  // Forgets the assignments without touching the rows: for rows that hold none (a new quote,
  // or one left from an earlier solve's slots).
  void forget_assignments();
  // These assignments in place of the current ones.
  void set_assignments(const Assignments& wanted);
  // Rows 0 to 7 with every assignment undone, as a save writes them.
  void typed_quote(Rows out) const;
  // Rows 0 to 6 of the typed quote, each its 69 bytes, as a solve file keeps them.
  std::array<std::string, kLines> typed_rows() const;
  // The letters no cipher letter holds, each at its place in the alphabet, spaces elsewhere.
  std::string unused_letters() const;
  // The next tallied letter after `letter` that holds no assignment, wrapping round; `letter`
  // when there is none.
  int next_unassigned(int letter) const;

  // --- Undo history ---
  // Records `before` when the assignments are no longer what it holds.
  void record_change(const Assignments& before);
  // The last recorded change undone; false when there is none.
  bool undo_change();
  void clear_history() { history.clear(); }
  // The last `limit` steps, the oldest first; and a history put in place of the current one
  // (its most recent kHistoryLimit steps).
  std::vector<Assignments> recent_history(std::size_t limit) const;
  void restore_history(const std::vector<Assignments>& steps);
  // After the quote was edited again, its letters first undone from `before`: the letters of
  // cipher letters that still occur come back, and the history goes on. A cipher letter the
  // quote no longer holds loses its letter, in the history too, where a step that then changes
  // nothing goes, so that every undo still undoes something.
  void keep_after_edit(const Assignments& before);
};

// A capital that changed hands between two cipher letters in one step.
struct MovedLetter {
  char capital;
  int from, to;  // cipher letters, 0 for a
  bool operator==(const MovedLetter&) const = default;
};
// The capital that moved from one cipher letter to another between `before` and `after`, if one
// did (one step moves at most one).
std::optional<MovedLetter> moved_letter(const Assignments& before, const Assignments& after);

// Letters in adjacent places that follow one another in the alphabet (z before a).
struct LetterRun {
  int start = 0;
  std::string letters;  // empty when no two adjacent places make a run
};
// The longest run in a line of places, a space where nothing stands; the leftmost of equals.
LetterRun longest_run(std::string_view line);
// The lines of the key window: the plaintext alphabet with the cipher letter under each
// capital, the cipher alphabet with the capital under each letter, and their longest runs.
std::vector<std::string> key_window_lines(const Assignments& letters);

// The lines of the analysis of the quote as typed: counts of letters, words and pairs, for the
// person to reason from. Nothing pairs a cipher letter with a plaintext letter.
// Text in five-letter groups (a quote of four words or more, all but the last five letters long,
// no apostrophe) has no word divisions: its analysis leaves out the word lists and counts pairs
// across the groups' breaks.
std::vector<std::string> analysis_lines(const Puzzle& puzzle);
bool is_patristocrat(const Puzzle& puzzle);
// The cipher words of the quote as typed, in order, apostrophes kept ("dpo'u").
std::vector<std::string> cipher_words(const Puzzle& puzzle);

}  // namespace cryptoquote
