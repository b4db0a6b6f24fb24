// A dictionary word list for the pattern words: read in slices, so that it never holds up a key,
// and asked which of its words fit a cipher word and the letters assigned so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lines/line_reader.h"

namespace words {

// Debian's wamerican installs it here.
inline constexpr const char* kDefaultPath = "/usr/share/dict/words";

// Letters replaced by A, B, C... in the order they first appear; an apostrophe stays.
// "xyzx" is "ABCA", "dpo'u" is "ABC'D".
std::string letter_pattern(std::string_view word);

// The words a cryptoquote is made of: lower case, perhaps with apostrophes inside. Names and
// abbreviations are left out, but the pronoun I and its contractions are kept; of the lone
// letters only "a" and "I".
bool is_plain_word(std::string_view word);

// Per cipher letter a to z its capital, or a space.
using Letters = std::array<char, 26>;

class WordList {
 public:
  explicit WordList(std::string path);

  // Reads about `bytes` more of the file; false once the whole list is in (or there is none).
  bool read_slice(std::size_t bytes = kSliceBytes);
  void read_rest();
  bool done() const { return done_; }
  // No file to read (known once the first slice has been tried).
  bool missing() const { return missing_; }
  std::size_t size() const { return count_; }

  // The words that fit `cipher` letter for letter with the same pattern, agree with every letter
  // already assigned and use no capital that another cipher letter holds. Up to `limit` of them
  // in the list's order; `total` receives how many there are.
  std::vector<std::string> fits(std::string_view cipher, const Letters& letters, std::size_t limit,
                                std::size_t* total) const;

  static constexpr std::size_t kSliceBytes = 64 * 1024;

 private:
  void add(std::string_view line);

  std::string path_;
  lines::LineReader reader_;
  bool started_ = false, done_ = false, missing_ = false;
  std::size_t count_ = 0;
  std::unordered_map<std::string, std::vector<std::string>> by_pattern_;
};

}  // namespace words
