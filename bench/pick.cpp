// How long a new puzzle (/N) and the puzzle of the day (/D) take to make from the fortune files:
// the files listed, every entry read, the quotation picked, the key made. Not part of the
// driver's runs; `make bench` builds it, and it runs by hand:
//
//   build/bench/bench_pick [--runs N] [FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "puzzlemaker/puzzlemaker.h"

namespace pm = puzzlemaker;

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
std::vector<double> timed(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void report(const char* what, const std::vector<double>& ms) {
  std::printf("%-28s median %6.2f ms   max %6.2f ms   (%zu runs)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::string folder = pm::kFortuneFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      folder = arg;
  }
  const std::vector<std::filesystem::path> files = pm::collection_files(std::nullopt, folder);
  if (files.empty()) {
    std::printf("no fortune files in %s (apt install fortunes-min fortunes)\n", folder.c_str());
    return 1;
  }

  // What the collection holds, and why entries are left out.
  std::size_t entries = 0, bytes = 0, refused[4] = {};
  for (const auto& f : files) {
    bytes += std::filesystem::file_size(f);
    pm::for_each_entry(f, [&](std::string_view e) {
      ++entries;
      const auto t = pm::to_quotation(e);
      if (const auto* r = std::get_if<pm::Refusal>(&t)) ++refused[static_cast<int>(*r)];
    });
  }
  const std::size_t refusals = refused[0] + refused[1] + refused[2] + refused[3];
  std::printf(
      "%zu files, %zu bytes, %zu entries, %zu quotations; refused: %zu not text, "
      "%zu no attribution, %zu too few letters, %zu too long\n",
      files.size(), bytes, entries, entries - refusals, refused[0], refused[1], refused[2],
      refused[3]);

  const std::uint64_t base = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  report("/N (aristocrat)", timed(runs, [&](int i) {
           pm::make_puzzle(pm::collection_files(std::nullopt, folder), pm::Kind::kAristocrat,
                           base + static_cast<std::uint64_t>(i));
         }));
  report("/N=P (patristocrat)", timed(runs, [&](int i) {
           pm::make_puzzle(pm::collection_files(std::nullopt, folder), pm::Kind::kPatristocrat,
                           base + static_cast<std::uint64_t>(i));
         }));
  report("/N=K4 (with the word list)", timed(runs, [&](int i) {
           pm::make_puzzle(pm::collection_files(std::nullopt, folder), pm::Kind::kK4,
                           base + static_cast<std::uint64_t>(i));
         }));
  pm::Date day{2027, 1, 4};
  report("/D", timed(runs, [&](int) {
           pm::make_day_puzzle(pm::collection_files(std::nullopt, folder), day);
           day = pm::next_day(day);
         }));
  return 0;
}
