// Runs in the key's two lines: in a keyed alphabet the letters after the keyword stand in
// alphabetical order, so runs show where the keyword ends and what it may have used.
#include "workbench/layout.h"
#include "workbench/workbench.h"

namespace workbench {

namespace {

constexpr std::size_t kShortest = 3;  // letters in a run
constexpr char kGap = '_';
constexpr std::size_t kLabelWidth = 9;  // as the key window's labels

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char successor(char c) {
  if (c == 'z') return 'a';
  if (c == 'Z') return 'A';
  return static_cast<char>(c + 1);
}

// "abc at H," "no_q at N": the runs, each kept whole when the lines are wrapped.
std::vector<std::string> described(const std::vector<KeyRun>& runs, char first_key) {
  std::vector<std::string> out;
  for (const KeyRun& r : runs) {
    if (!out.empty()) out.back() += ',';
    out.push_back(r.places + " at " + static_cast<char>(first_key + r.start));
  }
  if (out.empty()) out.emplace_back("-");
  return out;
}

}  // namespace

bool KeyRun::gapped() const { return places.find(kGap) != std::string::npos; }

std::string cipher_under_plain(const Assignments& letters) {
  std::string line(kLetters, ' ');
  for (int l = 0; l < kLetters; ++l) {
    const char p = letters[static_cast<std::size_t>(l)];
    if (p >= 'A' && p <= 'Z') line[static_cast<std::size_t>(p - 'A')] = static_cast<char>('a' + l);
  }
  return line;
}

std::string plain_under_cipher(const Assignments& letters) {
  std::string line(kLetters, ' ');
  for (int l = 0; l < kLetters; ++l) {
    const char p = letters[static_cast<std::size_t>(l)];
    if (p >= 'A' && p <= 'Z') line[static_cast<std::size_t>(l)] = p;
  }
  return line;
}

std::vector<KeyRun> key_runs(std::string_view line) {
  // The stretches of places whose letters follow one another, single letters too.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  for (std::size_t start = 0; start < line.size();) {
    std::size_t end = start + 1;
    if (is_letter(line[start])) {
      while (end < line.size() && is_letter(line[end]) && line[end] == successor(line[end - 1]))
        ++end;
      stretches.emplace_back(start, end);
    }
    start = end;
  }
  std::vector<KeyRun> runs;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const auto [start, end] = stretches[i];
    if (end - start >= kShortest)
      runs.push_back({static_cast<int>(start), std::string(line.substr(start, end - start))});
    // The next stretch after one empty place, going on as if the missing letter stood there.
    if (i + 1 == stretches.size()) continue;
    const auto [next, next_end] = stretches[i + 1];
    const char missing = successor(line[end - 1]);
    if (next != end + 1 || line[end] != ' ' || line[next] != successor(missing) ||
        line.find(missing) != std::string_view::npos || next_end - start - 1 < kShortest)
      continue;
    std::string places(line.substr(start, next_end - start));
    places[end - start] = kGap;
    runs.push_back({static_cast<int>(start), std::move(places)});
  }
  return runs;
}

std::vector<std::string> key_run_lines(const Assignments& letters, std::size_t width) {
  std::vector<std::string> lines;
  const std::string label = std::string("Runs").append(kLabelWidth - 4, ' ');
  const std::string indent(kLabelWidth, ' ');
  const struct {
    const char* name;
    std::string line;
    char first_key;
  } keys[] = {{"A-Z: ", cipher_under_plain(letters), 'A'},
              {"a-z: ", plain_under_cipher(letters), 'a'}};
  for (const auto& k : keys) {
    const std::string lead = (lines.empty() ? label : indent) + k.name;
    for (std::string& l :
         layout::wrap(described(key_runs(k.line), k.first_key), width, lead, lead.size()))
      lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace workbench
