// The keyword shift (a K3 key): both alphabets keyed with one keyword, the cipher one slid along
// the plain one. The assigned pairs then follow each other through the keyed alphabet at steps
// of the shift, so at the right shift they rebuild it, with the runs of letters in alphabetical
// order that a keyed alphabet has after its keyword.
#include <algorithm>
#include <cstdint>
#include <numeric>

#include "workbench/workbench.h"

namespace workbench {

namespace {

// A keyword's alphabet ends with the letters the keyword left out, in order: a stretch this long
// is seldom made by chance from a key of another kind.
constexpr int kEnoughAscending = 12;
constexpr std::size_t kLabelWidth = 9;  // as the key window's labels

using Line = std::array<std::int8_t, kLetters>;  // per place a letter, or -1

// A chain of pairs: each letter's cipher letter is the next one; a cycle closes on itself.
struct Chain {
  std::vector<int> letters;
  bool cycle = false;
};

std::vector<Chain> chains_of(const Assignments& assigned) {
  std::array<int, kLetters> next, previous;
  next.fill(-1);
  previous.fill(-1);
  for (int l = 0; l < kLetters; ++l) {
    const char p = assigned[static_cast<std::size_t>(l)];
    if (p < 'A' || p > 'Z') continue;
    next[static_cast<std::size_t>(p - 'A')] = l;
    previous[static_cast<std::size_t>(l)] = p - 'A';
  }
  std::vector<Chain> chains;
  std::array<bool, kLetters> seen{};
  auto follow = [&](int from, bool cycle) {
    Chain c{{}, cycle};
    for (int l = from; l >= 0 && !seen[static_cast<std::size_t>(l)];
         l = next[static_cast<std::size_t>(l)]) {
      seen[static_cast<std::size_t>(l)] = true;
      c.letters.push_back(l);
    }
    chains.push_back(std::move(c));
  };
  for (int l = 0; l < kLetters; ++l)
    if (previous[static_cast<std::size_t>(l)] < 0 && next[static_cast<std::size_t>(l)] >= 0)
      follow(l, false);
  for (int l = 0; l < kLetters; ++l)
    if (!seen[static_cast<std::size_t>(l)] && next[static_cast<std::size_t>(l)] >= 0)
      follow(l, true);
  std::stable_sort(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) {
    return a.letters.size() > b.letters.size();
  });
  return chains;
}

bool ordered(const Line& line, std::size_t i) {
  const int a = line[i], b = line[(i + 1) % line.size()];
  return a >= 0 && b == a + 1;
}

// A way of laying the chains out: the line, which chains are in it, and its neighbours in order.
struct Layout {
  Line line;
  std::uint32_t placed = 0;  // one bit per chain
  int in_order = 0;
  int pairs = 0;
};

// The layouts kept at each step: the chains' places against each other are not known, so
// several ways are followed at once and the best kept.
constexpr std::size_t kLayoutsKept = 16;

// The chain put into the layout from `offset` at steps of `shift`; nothing when a place is taken.
std::optional<Layout> with_chain(const Layout& from, const std::vector<Chain>& chains,
                                 std::size_t c, int offset, int shift) {
  const std::vector<int>& letters = chains[c].letters;
  std::array<std::size_t, kLetters> places{};
  for (std::size_t j = 0; j < letters.size(); ++j) {
    places[j] = static_cast<std::size_t>((offset + static_cast<int>(j) * shift) % kLetters);
    if (from.line[places[j]] >= 0) return std::nullopt;
  }
  Layout to = from;
  // Only the neighbours of the new places can have come into order: each place's pair with the
  // place before it and with the place after it.
  std::uint32_t touched = 0;
  for (std::size_t j = 0; j < letters.size(); ++j) {
    to.line[places[j]] = static_cast<std::int8_t>(letters[j]);
    touched |= 1U << ((places[j] + kLetters - 1) % kLetters) | 1U << places[j];
  }
  for (std::size_t i = 0; i < kLetters; ++i)
    if ((touched >> i & 1U) != 0) to.in_order += ordered(to.line, i);
  to.placed |= 1U << c;
  to.pairs += static_cast<int>(letters.size()) - (chains[c].cycle ? 0 : 1);
  return to;
}

// The assignments laid out at one shift, or nothing when they cannot be: a chain longer than
// the places it steps through, or a cycle that does not close after them. The longest chain
// stands first; the others join where they put neighbours in order, and a chain that puts none
// in order anywhere is left out, its place unknown.
std::optional<KeywordShift> at_shift(const std::vector<Chain>& chains, int shift) {
  const auto period = static_cast<std::size_t>(kLetters / std::gcd(shift, kLetters));
  for (const Chain& c : chains)
    if (c.cycle ? c.letters.size() != period : c.letters.size() > period) return std::nullopt;
  if (chains.empty()) return std::nullopt;
  Layout start;
  start.line.fill(-1);
  std::vector<Layout> kept{*with_chain(start, chains, 0, 0, shift)};
  Layout best = kept.front();
  while (!kept.empty()) {
    std::vector<Layout> next;
    for (const Layout& l : kept)
      for (std::size_t c = 0; c < chains.size(); ++c) {
        if ((l.placed >> c & 1U) != 0) continue;
        for (int offset = 0; offset < kLetters; ++offset) {
          std::optional<Layout> grown = with_chain(l, chains, c, offset, shift);
          if (grown && grown->in_order > l.in_order) next.push_back(std::move(*grown));
        }
      }
    // The best first; a few times as many as are kept, for those reached twice.
    const auto sorted =
        next.begin() + static_cast<std::ptrdiff_t>(std::min(next.size(), 4 * kLayoutsKept));
    std::partial_sort(next.begin(), sorted, next.end(), [](const Layout& a, const Layout& b) {
      return a.in_order != b.in_order ? a.in_order > b.in_order : a.pairs > b.pairs;
    });
    next.erase(sorted, next.end());
    // The same layout reached by placing the same chains in another order is kept once.
    kept.clear();
    for (Layout& l : next) {
      if (kept.size() == kLayoutsKept) break;
      if (std::none_of(kept.begin(), kept.end(), [&](const Layout& k) { return k.line == l.line; }))
        kept.push_back(std::move(l));
    }
    if (!kept.empty() &&
        (kept.front().in_order > best.in_order ||
         (kept.front().in_order == best.in_order && kept.front().pairs > best.pairs)))
      best = kept.front();
  }

  KeywordShift found{shift, {}, best.pairs, best.in_order, 0};
  const Line& line = best.line;

  // Turned so that the longest ascending stretch (blanks inside it allowed) ends the line: in a
  // keyed alphabet that is what follows the keyword.
  std::size_t best_end = 0, best_length = 0;
  for (std::size_t start = 0; start < line.size(); ++start) {
    if (line[start] < 0) continue;
    std::size_t length = 1, end = start;
    for (std::size_t k = 1; k < line.size(); ++k) {
      const int l = line[(start + k) % line.size()];
      if (l < 0) continue;
      if (l < line[end]) break;
      ++length;
      end = (start + k) % line.size();
    }
    if (length > best_length) {
      best_length = length;
      best_end = end;
    }
  }
  found.ascending = static_cast<int>(best_length);
  for (std::size_t k = 0; k < line.size(); ++k) {
    const int l = line[(best_end + 1 + k) % line.size()];
    found.alphabet += l < 0 ? ' ' : static_cast<char>('a' + l);
  }
  return found;
}

}  // namespace

std::optional<KeywordShift> keyword_shift(const Assignments& letters) {
  const std::vector<Chain> chains = chains_of(letters);
  std::optional<KeywordShift> best;
  bool tie = false;
  auto rank = [](const KeywordShift& k) { return std::make_pair(k.in_order, k.ascending); };
  for (int shift = 1; shift < kLetters; ++shift) {
    std::optional<KeywordShift> found = at_shift(chains, shift);
    if (!found) continue;
    if (!best || rank(*found) > rank(*best)) {
      best = std::move(found);
      tie = false;
    } else if (rank(*found) == rank(*best)) {
      tie = true;
    }
  }
  if (!best || tie || best->ascending < kEnoughAscending) return std::nullopt;
  return best;
}

std::vector<std::string> keyword_shift_lines(const std::optional<KeywordShift>& found) {
  if (!found) return {"K3       no shift of one keyed alphabet lines up the letters yet"};
  const auto shift = static_cast<std::size_t>(found->shift);
  std::string plain = "Plain", cipher = "Cipher";
  plain.resize(kLabelWidth + shift, ' ');
  cipher.resize(kLabelWidth, ' ');
  for (char c : found->alphabet) plain += c == ' ' ? ' ' : static_cast<char>(c - 'a' + 'A');
  for (std::size_t k = 0; k < found->alphabet.size() + shift; ++k)
    cipher += found->alphabet[k % found->alphabet.size()];
  return {
      "K3       shift " + std::to_string(found->shift) + ": each capital over its cipher letter",
      plain, cipher};
}

}  // namespace workbench
