// Picking a quotation from a collection by a seed, in one pass and without keeping the entries.
#include <array>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

constexpr std::uint64_t kPrime = 0x100000001B3ull;

// Per byte what it adds to the hash: its lower-case letter and FNV's prime, or nothing and 1.
struct Step {
  std::array<std::uint64_t, 256> bits{}, times{};
};
constexpr Step kStep = [] {
  Step t;
  t.times.fill(1);
  for (int c = 'a'; c <= 'z'; ++c)
    for (int b : {c, c - 'a' + 'A'}) {
      t.bits[static_cast<std::size_t>(b)] = static_cast<std::uint64_t>(c);
      t.times[static_cast<std::size_t>(b)] = kPrime;
    }
  return t;
}();

// FNV-1a over the entry's letters alone, lower case: what no filtering or rewrapping of it
// changes. Every entry of the collection passes through here, so it takes no branch per byte.
std::uint64_t letters_hash(std::string_view entry) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (char c : entry) {
    const auto b = static_cast<unsigned char>(c);
    h = (h ^ kStep.bits[b]) * kStep.times[b];
  }
  return h;
}

}  // namespace

std::optional<Quotation> choose_quotation(const std::vector<std::filesystem::path>& files,
                                          std::uint64_t seed, Kind kind) {
  // Each entry draws a number from its letters and the seed; the lowest that qualifies wins.
  // Most entries lose on the number alone, so few are ever filtered.
  const std::uint64_t salt = mix64(seed);
  std::optional<Quotation> best;
  std::uint64_t best_score = 0;
  for (const std::filesystem::path& file : files) {
    for_each_entry(file, [&](std::string_view entry) {
      const std::uint64_t score = mix64(letters_hash(entry) ^ salt);
      if (best && score > best_score) return;
      auto taken = to_quotation(entry, kind);
      auto* q = std::get_if<Quotation>(&taken);
      if (!q) return;
      // Entries with the same letters: the rows decide, whatever order they came in.
      if (best && score == best_score && !(q->rows < best->rows)) return;
      best = std::move(*q);
      best_score = score;
    });
  }
  return best;
}

}  // namespace puzzlemaker
