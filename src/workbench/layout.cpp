/*
 * Joins tokens greedily; the first token after a lead is placed without a width check or a space,
 * so a lead must bring its own gap and an overlong token still lands.
 */
#include "workbench/layout.h"

namespace workbench::layout {

std::vector<std::string> wrap(const std::vector<std::string>& tokens, std::size_t width,
                              const std::string& first, std::size_t indent) {
  std::vector<std::string> lines{first};
  bool empty = true;  // nothing after the line's lead yet
  for (const std::string& t : tokens) {
    if (!empty && lines.back().size() + 1 + t.size() > width) {
      lines.emplace_back(indent, ' ');
      empty = true;
    }
    if (!empty) lines.back() += ' ';
    lines.back() += t;
    empty = false;
  }
  return lines;
}

}  // namespace workbench::layout
