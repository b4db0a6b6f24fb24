// The word list behind the pattern words.
#include "words/word_list.h"

#include <algorithm>

namespace words {

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool is_plain_word(std::string_view w) {
  if (w.empty() || w.front() == '\'' || w.back() == '\'') return false;
  std::size_t from = 0;
  if (w[0] == 'I' && (w.size() == 1 || w[1] == '\'')) from = 1;
  if (w.size() == 1) return from == 1 || w[0] == 'a';
  for (std::size_t i = from; i < w.size(); ++i)
    if (!is_lower(w[i]) && w[i] != '\'') return false;
  return true;
}

std::string letter_pattern(std::string_view word) {
  std::array<char, 26> given{};
  char next = 'A';
  std::string out;
  out.reserve(word.size());
  for (char c : word) {
    if (!is_lower(c)) {
      out += c;
      continue;
    }
    // Zero means the letter has no capital yet. With 26 letters at most, `next` hands out nothing
    // past Z.
    char& p = given[static_cast<std::size_t>(c - 'a')];
    if (p == 0) p = next++;
    out += p;
  }
  return out;
}

WordList::WordList(std::string path) : path_(std::move(path)) {}

void WordList::add(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!is_plain_word(line)) return;
  std::string word(line);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  by_pattern_[letter_pattern(word)].push_back(std::move(word));
  ++count_;
}

bool WordList::read_slice(std::size_t bytes) {
  if (done_) return false;
  if (!started_) {
    started_ = true;
    if (!reader_.open(path_)) {
      // Marking the list done as well stops later calls from trying to open the file again.
      missing_ = done_ = true;
      return false;
    }
  }
  if (reader_.read(bytes, [this](std::string_view line) { add(line); })) return true;
  done_ = true;
  return false;
}

void WordList::read_rest() {
  while (read_slice()) {
  }
}

std::vector<std::string> WordList::fits(std::string_view cipher, const Letters& letters,
                                        std::size_t limit, std::size_t* total) const {
  std::vector<std::string> out;
  std::size_t n = 0;
  // Equal patterns mean equal length and apostrophes in the same places, so word[i] below is in
  // range and a letter wherever the cipher has one.
  auto bucket = by_pattern_.find(letter_pattern(cipher));
  if (bucket != by_pattern_.end()) {
    std::array<bool, 26> taken{};
    for (char p : letters)
      if (p >= 'A' && p <= 'Z') taken[static_cast<std::size_t>(p - 'A')] = true;
    for (const std::string& word : bucket->second) {
      bool fit = true;
      for (std::size_t i = 0; fit && i < cipher.size(); ++i) {
        if (!is_lower(cipher[i])) continue;  // the pattern has put the apostrophe in its place
        const char p = letters[static_cast<std::size_t>(cipher[i] - 'a')];
        const auto wanted = static_cast<std::size_t>(word[i] - 'a');
        // An assigned cipher letter demands its own capital; an unassigned one refuses those in
        // use. For "xyx" with x set to D, "did" fits unless another cipher letter holds I.
        fit = p == ' ' ? !taken[wanted] : static_cast<std::size_t>(p - 'A') == wanted;
      }
      if (!fit) continue;
      if (out.size() < limit) out.push_back(word);
      // Counts past `limit` too, so the total covers the whole bucket while `out` stays short.
      ++n;
    }
  }
  if (total != nullptr) *total = n;
  return out;
}

}  // namespace words
