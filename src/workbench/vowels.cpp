// A statistic of which cipher letters behave as vowels, as solvers compute it by hand.
#include <string>

#include "workbench/workbench.h"

namespace workbench {

std::vector<int> likely_vowels(const CipherText& text) {
  // Contacts both ways; a doubled letter is no contact.
  long contact[kLetters][kLetters] = {};
  int counts[kLetters] = {};
  // The letters index the tables directly, so the cipher text must hold nothing but a to z.
  for (char c : text.letters) ++counts[c - 'a'];
  for (const auto& [begin, end] : text.stretches)
    for (std::size_t i = begin; i + 1 < end; ++i) {
      const int a = text.letters[i] - 'a', b = text.letters[i + 1] - 'a';
      if (a == b) continue;
      ++contact[a][b];
      // Counted in both directions, so that one row of the table gives all of a letter's
      // neighbours, before and after it.
      ++contact[b][a];
    }
  long sum[kLetters] = {};
  for (int a = 0; a < kLetters; ++a)
    for (int b = 0; b < kLetters; ++b) sum[a] += contact[a][b];

  std::vector<int> vowels;
  bool vowel[kLetters] = {};
  // Each round marks one more letter and skips those marked, so the loop ends after at most 26
  // choices.
  for (;;) {
    int best = -1;
    for (int l = 0; l < kLetters; ++l) {
      if (vowel[l] || sum[l] <= 0) continue;
      // Strict comparisons leave a full tie with the letter found first, the earlier in the
      // alphabet.
      if (best < 0 || sum[l] > sum[best] || (sum[l] == sum[best] && counts[l] > counts[best]))
        best = l;
    }
    if (best < 0) return vowels;
    vowel[best] = true;
    vowels.push_back(best);
    // For one stretch "abac" the sums start at a 3, b 2, c 1; choosing a leaves b 2 - 4 = -2 and c
    // 1 - 2 = -1, so a is the only vowel.
    for (int l = 0; l < kLetters; ++l)
      if (!vowel[l]) sum[l] -= 2 * contact[l][best];
  }
}

std::string vowel_line(const std::vector<int>& vowels, std::size_t width) {
  if (vowels.empty()) return "likely vowels: too few letters side by side to tell";
  std::string out = "likely vowels:";
  for (int v : vowels) {
    out += ' ';
    out += static_cast<char>('a' + v);
  }
  const std::string note = "   (Sukhotin's method: a statistic, not a key)";
  return out.size() + note.size() <= width ? out + note : out;
}

}  // namespace workbench
