// The key window (F4): the assignments laid out as the two alphabets of a key, so that a keyword
// shows as a run of letters in one of them, as solvers recover keyed alphabets.
#include <algorithm>

#include "puzzle/assist.h"

namespace {

constexpr int kRow = 5, kHeight = 7;  // over the quote window, centred on the screen
constexpr int kMinWidth = 40, kMaxWidth = 76;
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;  // black, and white, on cyan
constexpr const char* kTitle = "< The key >";
constexpr const char* kFooter = " Press any key ";
constexpr const char* kLabels[] = {"Plain", "Cipher", "", "Cipher", "Plain", ""};
constexpr std::size_t kLabelWidth = 9;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char successor(char c) {
  if (c == 'z') return 'a';
  if (c == 'Z') return 'A';
  return static_cast<char>(c + 1);
}

std::string describe(const LetterRun& run, char first_key) {
  if (run.letters.empty()) return "-";
  return run.letters + " at " + static_cast<char>(first_key + run.start);
}

}  // namespace

LetterRun longest_run(std::string_view line) {
  LetterRun best;
  for (std::size_t start = 0; start < line.size();) {
    std::size_t end = start + 1;
    if (is_letter(line[start]))
      while (end < line.size() && is_letter(line[end]) && line[end] == successor(line[end - 1]))
        ++end;
    if (is_letter(line[start]) && end - start >= 2 && end - start > best.letters.size())
      best = {static_cast<int>(start), std::string(line.substr(start, end - start))};
    start = end;
  }
  return best;
}

std::vector<std::string> key_window_lines(const Assignments& letters) {
  // Under each plaintext capital the cipher letter that stands for it, and the other way round.
  std::string cipher_of(kLetterCount, ' '), plain_of(kLetterCount, ' ');
  for (int l = 0; l < kLetterCount; ++l) {
    const char p = letters[static_cast<std::size_t>(l)];
    if (p < 'A' || p > 'Z') continue;
    plain_of[static_cast<std::size_t>(l)] = p;
    cipher_of[static_cast<std::size_t>(p - 'A')] = static_cast<char>('a' + l);
  }
  const std::string values[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", cipher_of, "",
                                "abcdefghijklmnopqrstuvwxyz", plain_of,  ""};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    std::string l = kLabels[i];
    if (!values[i].empty()) l.resize(kLabelWidth, ' ');
    lines.push_back(l + values[i]);
  }
  std::string runs = "Runs";
  runs.resize(kLabelWidth, ' ');
  lines.push_back(runs + describe(longest_run(cipher_of), 'A') + "   " +
                  describe(longest_run(plain_of), 'a'));
  return lines;
}

void show_key_window(const Assignments& letters) {
  const std::vector<std::string> lines = key_window_lines(letters);
  // As wide as the runs need: a long one widens it.
  int width = kMinWidth;
  for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()) + 2);
  width = std::min(width, kMaxWidth);
  v_sctype(0, 6, 8);
  WINDOWPTR wn =
      wn_open(0, kRow, (pc::kCols - width - 2) / 2, width, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  wn_title(wn, kTitle);
  for (std::size_t i = 0; i < lines.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, lines[i].c_str());
  wn_locate(wn, kHeight, (width - static_cast<int>(std::string_view(kFooter).size())) / 2);
  wn_printf(wn, "%s", kFooter);
  v_getch();
  wn_close(wn);
  v_sctype(1, 6, 8);
}
