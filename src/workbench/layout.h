// The workbench's own helpers for laying out window pages: words wrapped onto lines, and
// entries of lines placed on pages.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace workbench::layout {

// `tokens` joined by spaces onto lines of at most `width`, each line after the first beginning
// with `indent` spaces, the first with `first` (which counts towards its width). A token longer
// than a line stands alone on its line.
std::vector<std::string> wrap(const std::vector<std::string>& tokens, std::size_t width,
                              const std::string& first, std::size_t indent);

// Entries on pages of `rows` lines, each page beginning with `heading`. An entry that does not
// fit in what is left of a page starts the next one; one longer than a page is split.
template <typename Line>
std::vector<std::vector<Line>> paginate(const std::vector<Line>& heading,
                                        const std::vector<std::vector<Line>>& entries,
                                        std::size_t rows) {
  std::vector<std::vector<Line>> pages{heading};
  const std::size_t room = rows > heading.size() ? rows - heading.size() : 1;
  for (const std::vector<Line>& entry : entries) {
    const std::size_t used = pages.back().size() - heading.size();
    if (used > 0 && used + entry.size() > room && entry.size() <= room) pages.push_back(heading);
    for (const Line& line : entry) {
      if (pages.back().size() - heading.size() == room) pages.push_back(heading);
      pages.back().push_back(line);
    }
  }
  return pages;
}

}  // namespace workbench::layout
