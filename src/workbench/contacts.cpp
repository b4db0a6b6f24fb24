// The contacts of each cipher letter: vowels meet many different letters, consonants few, and
// a letter's commonest neighbours point to the pairs it is part of.
#include <algorithm>

#include "workbench/workbench.h"

namespace workbench {

namespace {

constexpr std::size_t kNeighboursShown = 3;
// Under "before" and "after", how many different letters stand there.
const Page kHeading = {
    "Contacts: how many different letters stand before and after, the commonest",
    "Letter    count  before  commonest        after  commonest",
};

int variety(const std::array<int, kLetters>& counts) {
  return static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }));
}

// "e:3 x:2 j:2": the commonest first, ties alphabetical.
std::string commonest(const std::array<int, kLetters>& counts) {
  std::vector<int> letters;
  for (int l = 0; l < kLetters; ++l)
    if (counts[static_cast<std::size_t>(l)] > 0) letters.push_back(l);
  // The letters went in from a to z, and a stable sort keeps that order among equal counts.
  std::stable_sort(letters.begin(), letters.end(), [&](int a, int b) {
    return counts[static_cast<std::size_t>(a)] > counts[static_cast<std::size_t>(b)];
  });
  std::string out;
  for (std::size_t i = 0; i < letters.size() && i < kNeighboursShown; ++i) {
    if (!out.empty()) out += ' ';
    out += static_cast<char>('a' + letters[i]);
    out += ':' + std::to_string(counts[static_cast<std::size_t>(letters[i])]);
  }
  return out;
}

// Pads on the left so that numbers line up; a string wider than the field comes back whole.
std::string right(const std::string& s, std::size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

}  // namespace

int Contact::variety_before() const { return variety(before); }
int Contact::variety_after() const { return variety(after); }

std::vector<Contact> find_contacts(const CipherText& text) {
  std::array<Contact, kLetters> all{};
  for (int l = 0; l < kLetters; ++l) all[static_cast<std::size_t>(l)].letter = l;
  for (char c : text.letters) ++all[static_cast<std::size_t>(c - 'a')].count;
  // Neighbours count only within a stretch, so a one-letter stretch adds to the letter's count but
  // gives no contact. In the stretch "aba", a has b once before it and once after it, and b has a
  // likewise.
  for (const auto& [begin, end] : text.stretches)
    for (std::size_t i = begin; i + 1 < end; ++i) {
      const auto a = static_cast<std::size_t>(text.letters[i] - 'a');
      const auto b = static_cast<std::size_t>(text.letters[i + 1] - 'a');
      // Each adjacent pair is entered from both sides; a doubled letter becomes its own neighbour,
      // before and after.
      ++all[a].after[b];
      ++all[b].before[a];
    }
  std::vector<Contact> out;
  for (const Contact& c : all)
    if (c.count > 0) out.push_back(c);
  // Commonest letters first; equal counts stay alphabetical, since the array is in letter order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Contact& a, const Contact& b) { return a.count > b.count; });
  return out;
}

// The rows include the two heading lines and must exceed them: a page counts as full only when its
// size equals rows, so a smaller value would never start a second page.
std::vector<Page> contact_pages(const std::vector<Contact>& contacts, std::size_t rows) {
  std::vector<Page> pages;
  for (const Contact& c : contacts) {
    if (pages.empty() || pages.back().size() == rows) pages.push_back(kHeading);
    std::string line = "   ";
    line += static_cast<char>('a' + c.letter);
    line += right(std::to_string(c.count), 11);
    line += right(std::to_string(c.variety_before()), 8) + "  " + commonest(c.before);
    // Pads the "before" half to 40 columns so that the "after" figures line up under their
    // heading; the max keeps a longer half from being cut.
    line.resize(std::max<std::size_t>(line.size(), 40), ' ');
    line += right(std::to_string(c.variety_after()), 7) + "  " + commonest(c.after);
    pages.back().push_back(std::move(line));
  }
  // Without any letters there is still one page, with just the heading.
  if (pages.empty()) pages.push_back(kHeading);
  return pages;
}

}  // namespace workbench
