// Tentative marks: letters pencilled in, kept with the solve.
#include "workbench/workbench.h"

namespace workbench {

namespace {

// The closing space belongs to the key, and encoding and decoding both count it: a line is 10 + 26
// = 36 bytes.
constexpr std::string_view kKey = "tentative ";
constexpr char kUnmarked = '.';
constexpr const char* kLabel = "Pencil   ";  // as wide as the key window's labels

}  // namespace

std::string encode_tentative(TentativeMarks marks) {
  std::string out(kKey);
  for (int l = 0; l < kLetters; ++l)
    out += marks.contains(l) ? static_cast<char>('a' + l) : kUnmarked;
  return out;
}

std::optional<TentativeMarks> decode_tentative(std::string_view line) {
  // The length is checked first, so that the loop below can read all 26 places without running
  // past the end.
  if (line.size() != kKey.size() + kLetters || line.substr(0, kKey.size()) != kKey)
    return std::nullopt;
  line.remove_prefix(kKey.size());
  TentativeMarks marks;
  for (int l = 0; l < kLetters; ++l) {
    const char c = line[static_cast<std::size_t>(l)];
    // A letter counts only in its own place: 'c' in the third is a mark, 'c' in the first refuses
    // the whole line.
    if (c == 'a' + l)
      marks.insert(l);
    else if (c != kUnmarked)
      return std::nullopt;
  }
  return marks;
}

TentativeMarks reconcile(TentativeMarks marks, const Assignments& assigned) {
  for (int l = 0; l < kLetters; ++l) {
    const char p = assigned[static_cast<std::size_t>(l)];
    if (p < 'A' || p > 'Z') marks.erase(l);
  }
  return marks;
}

std::optional<std::string> tentative_line(TentativeMarks marks, const Assignments& assigned) {
  // Dropping marks without a capital first keeps an entry from showing a space after its `=`.
  marks = reconcile(marks, assigned);
  if (marks.empty()) return std::nullopt;
  // The label's length later tells the first entry, which follows it directly, from the others,
  // which need a space between.
  std::string out = kLabel;
  for (int l = 0; l < kLetters; ++l)
    if (marks.contains(l))
      out.append(out.size() > std::string_view(kLabel).size() ? " " : "")
          .append(1, static_cast<char>('a' + l))
          .append(1, '=')
          .append(1, assigned[static_cast<std::size_t>(l)]);
  return out;
}

}  // namespace workbench
