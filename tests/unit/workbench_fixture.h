// Helpers for the workbench's tests: quotes as puzzles, texts enciphered by a fixed key, and
// pages as text.
#pragma once

#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "workbench/workbench.h"

namespace workbench_test {

// Plain letter a + i is written as kKey[i]; no letter stands for itself.
inline constexpr std::string_view kKey = "qwertyuiopasdfghjklzxcvbnm";

inline std::string encipher(std::string_view plain) {
  std::string out(plain);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = kKey[static_cast<std::size_t>(c - 'a')];
  return out;
}

// A quote whose lines 1 to 7 are these, from column 1.
inline cryptoquote::Puzzle quote_of(const std::vector<std::string>& lines) {
  cryptoquote::Puzzle p;
  p.clear_rows();
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::string row = " " + lines[r];
    row.resize(cryptoquote::kRowTerminator, ' ');
    p.take_row(static_cast<int>(r), row.data(), row.size());
  }
  p.recompute_lengths();
  p.recount();
  return p;
}

// Text without its breaks in groups of five, ten groups a line.
inline std::vector<std::string> in_groups(std::string_view letters) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < letters.size(); i += 5) {
    if (i % 50 == 0) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += letters.substr(i, 5);
  }
  return lines;
}

// Per cipher letter its capital: "q=H e=T".
inline cryptoquote::Assignments letters_of(std::string_view pairs) {
  cryptoquote::Assignments l;
  l.fill(' ');
  for (std::size_t i = 0; i + 3 <= pairs.size(); i += 4)
    l[static_cast<std::size_t>(pairs[i] - 'a')] = pairs[i + 2];
  return l;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace workbench_test
