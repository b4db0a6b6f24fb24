// The workbench's micro-benchmark: F2's pages (the core's analysis, repeats, contacts and the
// vowel statistic) for a seven-line quote, in words and in five-letter groups, and the pattern
// words ranked and cross-checked once the three word lists are read. Each figure is the median
// of many runs, in milliseconds, with its target. Lists that are not installed are reported and
// their figure skipped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "quote.h"
#include "workbench/workbench.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSeventhLine = "henry david thoreau, walden, or life in the woods.";
constexpr std::size_t kRows = 11, kWidth = 74;  // the analysis window's interior
constexpr int kRuns = 50;

double median_ms(int runs, const std::function<std::size_t()>& work) {
  std::vector<double> ms;
  std::size_t sink = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    sink += work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  if (sink == 0) std::printf("(nothing was made)\n");
  return ms[ms.size() / 2];
}

cryptoquote::Puzzle quote_of(const std::vector<std::string>& lines) {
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

// Every page F2 shows for the quote but the pattern words.
std::size_t analysis_pages(const cryptoquote::Puzzle& quote) {
  std::size_t lines = cryptoquote::analysis_lines(quote).size();
  const workbench::CipherText text = workbench::cipher_text(quote);
  for (const auto& page :
       workbench::repeat_pages(text, workbench::find_repeats(text), kRows, kWidth))
    lines += page.size();
  for (const auto& page : workbench::contact_pages(workbench::find_contacts(text), kRows))
    lines += page.size();
  lines += workbench::vowel_line(workbench::likely_vowels(text), kWidth).empty() ? 0 : 1;
  return lines;
}

void report(const char* what, double ms, double target) {
  std::printf("| %s | %.3f | <= %.0f ms | %s |\n", what, ms, target, ms <= target ? "yes" : "NO");
}

}  // namespace

int main() {
  std::vector<std::string> lines, grouped;
  std::string letters;
  for (std::size_t i = 0; i < 7; ++i) {
    const std::string line =
        bench::cipher_line(i < bench::kPlainLines.size() ? bench::kPlainLines[i] : kSeventhLine);
    lines.push_back(line);
    for (char c : line)
      if (c >= 'a' && c <= 'z') letters += c;
  }
  // The same letters in five-letter groups, ten to a line, as far as seven lines hold.
  for (std::size_t i = 0; i < letters.size() && grouped.size() <= 7; i += 5) {
    if (i % 50 == 0) grouped.emplace_back();
    if (!grouped.back().empty()) grouped.back() += ' ';
    grouped.back() += letters.substr(i, 5);
  }
  grouped.resize(std::min<std::size_t>(grouped.size(), 7));
  const cryptoquote::Puzzle words = quote_of(lines), groups = quote_of(grouped);

  std::printf("| Figure | median (ms) | target | met |\n|---|---:|---|---|\n");
  report("F2's pages, seven-line quote in words",
         median_ms(kRuns, [&] { return analysis_pages(words); }), 20);
  report("F2's pages, seven lines of five-letter groups",
         median_ms(kRuns, [&] { return analysis_pages(groups); }), 20);

  // The key window's runs and keyword shift for a K3 key (KEYWORD, shift 7) with six letters
  // unsolved: no target, for comparison.
  constexpr std::string_view kKeyed = "keywordabcfghijlmnpqstuvxz";
  workbench::Assignments k3;
  k3.fill(' ');
  for (std::size_t i = 0; i < kKeyed.size(); ++i)
    if (std::string_view("qxembv").find(kKeyed[i]) == std::string_view::npos)
      k3[static_cast<std::size_t>(kKeyed[(i + 7) % 26] - 'a')] =
          static_cast<char>(kKeyed[i] - 'a' + 'A');
  const double key_ms = median_ms(kRuns, [&] {
    return workbench::key_run_lines(k3, kWidth).size() +
           workbench::keyword_shift_lines(workbench::keyword_shift(k3)).size();
  });

  std::vector<std::string> paths(workbench::kTierPaths.begin(), workbench::kTierPaths.end());
  const auto read_start = Clock::now();
  workbench::RankedWords list(paths);
  list.read_rest();
  const double read_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - read_start).count();
  const auto key_line = [key_ms] {
    std::printf(
        "\nThe key window's runs and keyword shift, a K3 key with six letters unsolved: "
        "%.3f ms.\n",
        key_ms);
  };
  if (list.missing()) {
    key_line();
    std::printf(
        "\nNo word list installed (wamerican-small, wamerican, wamerican-large): the "
        "pattern words are not measured.\n");
    return 0;
  }
  const std::vector<std::string> cipher = cryptoquote::cipher_words(words);
  // From a blank start, and with a third of the letters assigned.
  workbench::Assignments none, some;
  none.fill(' ');
  some.fill(' ');
  for (char plain : std::string_view("etaoinsh"))
    some[static_cast<std::size_t>(bench::encipher(plain) - 'a')] =
        static_cast<char>(plain - 'a' + 'A');
  auto ranked = [&](const workbench::Assignments& letters) {
    const auto checked = workbench::cross_check(cipher, letters, list);
    return workbench::pattern_pages(checked, list, kRows, kWidth).size();
  };
  report("Pattern words ranked and cross-checked, blank start",
         median_ms(kRuns, [&] { return ranked(none); }), 50);
  report("Pattern words ranked and cross-checked, 8 letters assigned",
         median_ms(kRuns, [&] { return ranked(some); }), 50);
  key_line();
  std::printf("The three lists read in %.1f ms: %zu words.\n", read_ms, list.size());
  return 0;
}
