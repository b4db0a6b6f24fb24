// Repeated sequences of the cipher text: a long repeat is as telling to a solver as a word
// division, and in five-letter groups the only one there is.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "workbench/layout.h"
#include "workbench/workbench.h"

namespace workbench {

namespace {

constexpr std::size_t kShortest = 3;
constexpr std::size_t kLettersColumn = 20;  // a longer repeat has its letters on lines of their own

}  // namespace

std::vector<Repeat> find_repeats(const CipherText& text) {
  const std::string_view letters = text.letters;
  std::vector<std::size_t> stretch_end(letters.size());
  for (const auto& [begin, end] : text.stretches)
    for (std::size_t i = begin; i < end; ++i) stretch_end[i] = end;

  // Repeats of one length after another: a repeat's first letter starts one of every shorter
  // length too, so only those places are tried for the next length.
  std::vector<std::vector<Repeat>> by_length;
  std::vector<std::size_t> starts(letters.size());
  for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = i;
  for (std::size_t length = kShortest; !starts.empty(); ++length) {
    std::unordered_map<std::string_view, std::vector<std::size_t>> seen;
    std::vector<std::string_view> order;
    for (std::size_t i : starts) {
      if (i + length > stretch_end[i]) continue;
      auto& at = seen[letters.substr(i, length)];
      if (at.empty()) order.push_back(letters.substr(i, length));
      at.push_back(i);
    }
    std::vector<Repeat> found;
    starts.clear();
    for (std::string_view s : order) {
      std::vector<std::size_t>& at = seen[s];
      if (at.size() < 2) continue;
      starts.insert(starts.end(), at.begin(), at.end());
      found.push_back({std::string(s), std::move(at)});
    }
    std::sort(starts.begin(), starts.end());
    if (found.empty()) break;
    by_length.push_back(std::move(found));
  }

  // A repeat inside a longer one that occurs as often says nothing more: it is dropped when one
  // a letter longer, which holds it at its start or its end, occurs as often.
  std::vector<std::vector<bool>> dropped(by_length.size());
  for (std::size_t level = 0; level < by_length.size(); ++level) {
    std::unordered_map<std::string_view, std::size_t> longer;
    if (level + 1 < by_length.size())
      for (const Repeat& r : by_length[level + 1]) {
        const std::string_view s = r.letters;
        for (std::string_view part : {s.substr(1), s.substr(0, s.size() - 1)})
          longer[part] = std::max(longer[part], r.at.size());
      }
    for (const Repeat& r : by_length[level]) {
      auto it = longer.find(r.letters);
      dropped[level].push_back(it != longer.end() && it->second == r.at.size());
    }
  }
  std::vector<Repeat> out;
  for (std::size_t level = by_length.size(); level-- > 0;) {
    std::vector<Repeat> kept;
    for (std::size_t i = 0; i < by_length[level].size(); ++i)
      if (!dropped[level][i]) kept.push_back(std::move(by_length[level][i]));
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Repeat& a, const Repeat& b) { return a.at.size() > b.at.size(); });
    for (Repeat& r : kept) out.push_back(std::move(r));
  }
  return out;
}

std::vector<Page> repeat_pages(const CipherText& text, const std::vector<Repeat>& repeats,
                               std::size_t rows, std::size_t width) {
  if (repeats.empty()) return {{"Repeats: no sequence of three letters or more occurs twice."}};
  std::size_t column = 0;
  for (const Repeat& r : repeats)
    column = std::max(column, std::min(r.letters.size(), kLettersColumn));
  const Page heading{
      std::string(text.groups ? "Repeats, across the groups: how often, and where (line:column)"
                              : "Repeats within words: how often, and where (line:column)")
          .substr(0, width)};
  std::vector<Page> entries;
  for (const Repeat& r : repeats) {
    Page entry;
    std::string lead = r.letters;
    if (lead.size() > column) {
      // Too long for the column: its letters on lines of their own.
      for (std::size_t i = 0; i < lead.size(); i += width) entry.push_back(lead.substr(i, width));
      lead.clear();
    }
    lead.resize(column, ' ');
    std::string count = std::to_string(r.at.size()) + "x";
    lead += std::string(5 - std::min<std::size_t>(4, count.size()), ' ') + count + ' ';
    std::vector<std::string> places;
    for (std::size_t at : r.at) places.push_back(place_name(text, at));
    for (std::string& l : layout::wrap(places, width, lead, lead.size()))
      entry.push_back(std::move(l));
    entries.push_back(std::move(entry));
  }
  return layout::paginate(heading, entries, rows);
}

}  // namespace workbench
