// The key window's lines: the assignments laid out as the two alphabets of a key, so that a
// keyword shows as a run of letters in one of them, as solvers recover keyed alphabets.
#include <iterator>

#include "cryptoquote/cryptoquote.h"

namespace cryptoquote {

namespace {

constexpr const char* kLabels[] = {"Plain", "Cipher", "", "Cipher", "Plain", ""};
constexpr std::size_t kLabelWidth = 9;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char successor(char c) {
  if (c == 'z') return 'a';
  if (c == 'Z') return 'A';
  return static_cast<char>(c + 1);
}

std::string describe(const LetterRun& run, char first_key) {
  if (run.letters.empty()) return "-";
  return run.letters + " at " + static_cast<char>(first_key + run.start);
}

}  // namespace

LetterRun longest_run(std::string_view line) {
  LetterRun best;
  for (std::size_t start = 0; start < line.size();) {
    std::size_t end = start + 1;
    if (is_letter(line[start]))
      while (end < line.size() && is_letter(line[end]) && line[end] == successor(line[end - 1]))
        ++end;
    if (is_letter(line[start]) && end - start >= 2 && end - start > best.letters.size())
      best = {static_cast<int>(start), std::string(line.substr(start, end - start))};
    start = end;
  }
  return best;
}

std::vector<std::string> key_window_lines(const Assignments& letters) {
  // Under each plaintext capital the cipher letter that stands for it, and the other way round.
  std::string cipher_of(kLetters, ' '), plain_of(kLetters, ' ');
  for (int l = 0; l < kLetters; ++l) {
    const char p = letters[static_cast<std::size_t>(l)];
    if (p < 'A' || p > 'Z') continue;
    plain_of[static_cast<std::size_t>(l)] = p;
    cipher_of[static_cast<std::size_t>(p - 'A')] = static_cast<char>('a' + l);
  }
  const std::string values[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", cipher_of, "",
                                "abcdefghijklmnopqrstuvwxyz", plain_of,  ""};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    std::string l = kLabels[i];
    if (!values[i].empty()) l.resize(kLabelWidth, ' ');
    lines.push_back(l + values[i]);
  }
  std::string runs = "Runs";
  runs.resize(kLabelWidth, ' ');
  lines.push_back(runs + describe(longest_run(cipher_of), 'A') + "   " +
                  describe(longest_run(plain_of), 'a'));
  return lines;
}

}  // namespace cryptoquote
