// The solve file: a small text file that holds any byte of the quote.
//
//   KORVANEX SOLVE 2
//   name "KORVANEX.001"
//   file "/home/someone/quotes/KORVANEX.001"
//   desc "A description"
//   row "<69 bytes of row 0>"        (seven row lines, rows 0 to 6)
//   letters ....E..............T......
//   cursor q
//   absent .......................J.Q  (only when some letter the quote lacks has a partner)
//   tentative ....e.....................  (only when some assignment is tentative)
//   puzzle AQAAAAAA...               (a made puzzle's three lines; a typed quote has none)
//   clock 252000
//   solved
//   undo ..........................  (any number of lines, the oldest step first)
//
// Quoted values hold the printable ASCII characters as they are, except that a double quote
// is written \" and a backslash \\; every other byte is \xHH. letters gives, for the cipher
// letters a to z in order, the capital assigned or a point; each undo line gives the letters as
// they were before a change. The absent and tentative lines are left out when they would say
// nothing, so a solve without pencil work reads as before. A puzzle the program made has its
// text form on the puzzle line, whose cipher text the rows must hold, the active solving time in
// milliseconds on the clock line, and the solved line once it is solved. Every line ends with a
// line feed; nothing else may follow. Files without these lines, and of the first version
// (without undo lines either), are read as well.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "puzzlemaker/puzzlemaker.h"
#include "solvefile/solvefile.h"

namespace {

using cryptoquote::Assignments;
constexpr int kQuoteLines = cryptoquote::kLines;
constexpr int kLetterCount = cryptoquote::kLetters;
constexpr const char* kHeader = "KORVANEX SOLVE 2";
constexpr const char* kFirstHeader = "KORVANEX SOLVE 1";
constexpr std::size_t kFixedLines = 13;
constexpr std::size_t kNameLimit = cryptoquote::kNameSize - 1;
constexpr std::size_t kDescLimit = cryptoquote::kDescSize - 1;
constexpr std::size_t kRowBytes = cryptoquote::kRowTerminator;  // columns 0 to 68
constexpr char kNoLetter = '.';

void quoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  out += '"';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unquoted(std::string_view v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
  v = v.substr(1, v.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c < 0x20 || c > 0x7E || c == '"') return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (++i == v.size()) return std::nullopt;
    if (v[i] == '"' || v[i] == '\\') {
      out += v[i];
    } else if (v[i] == 'x' && i + 2 < v.size() && hex_digit(v[i + 1]) >= 0 &&
               hex_digit(v[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(v[i + 1]) * 16 + hex_digit(v[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The lines of a text that ends with a line feed; nothing when it does not.
std::optional<std::vector<std::string_view>> lines_of(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The value of a line "key value", or nothing when the line has another key.
std::optional<std::string_view> value_of(std::string_view line, std::string_view key) {
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
    return std::nullopt;
  return line.substr(key.size() + 1);
}

std::optional<std::string> quoted_value(std::string_view line, std::string_view key,
                                        std::size_t limit) {
  auto v = value_of(line, key);
  if (!v) return std::nullopt;
  auto s = unquoted(*v);
  if (!s || s->size() > limit) return std::nullopt;
  return s;
}

bool has_zero_byte(const std::string& s) { return s.find('\0') != std::string::npos; }

// F7 would make a file of this name: no byte of it may be a control byte.
bool has_control_byte(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Whether `path` ends in the file `name`, ignoring case as quote file names are matched.
bool names_file(std::string_view path, std::string_view name) {
  if (path.size() <= name.size() || path[path.size() - name.size() - 1] != '/') return false;
  return std::equal(name.begin(), name.end(), path.end() - static_cast<std::ptrdiff_t>(name.size()),
                    [](char a, char b) {
                      return std::toupper(static_cast<unsigned char>(a)) ==
                             std::toupper(static_cast<unsigned char>(b));
                    });
}

void append_letters(std::string& out, const Assignments& letters) {
  for (char c : letters) out += c == ' ' ? kNoLetter : c;
}

// A letters value: per cipher letter a capital or a point, no capital twice.
std::optional<Assignments> letters_of(std::optional<std::string_view> v) {
  Assignments a;
  if (!v || v->size() != a.size()) return std::nullopt;
  bool taken[kLetterCount] = {};
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = (*v)[i];
    if (c == kNoLetter) {
      a[i] = ' ';
      continue;
    }
    // A capital stands for at most one cipher letter.
    if (c < 'A' || c > 'Z' || taken[c - 'A']) return std::nullopt;
    taken[c - 'A'] = true;
    a[i] = c;
  }
  return a;
}

// Whether the rows as typed are the made puzzle's cipher text, as it is put into a quote.
bool holds_puzzle(const std::array<std::string, kQuoteLines>& rows,
                  const puzzlemaker::MadePuzzle& made) {
  cryptoquote::Puzzle p;
  puzzlemaker::put_into(made, p);
  return p.typed_rows() == rows;
}

std::optional<std::int64_t> milliseconds_of(std::optional<std::string_view> v) {
  if (!v || v->empty() || v->size() > 15) return std::nullopt;
  std::int64_t n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string encode_solve(const SolveRecord& r) {
  std::string out = kHeader;
  out += "\nname ";
  quoted(out, r.name);
  out += "\nfile ";
  quoted(out, r.file);
  out += "\ndesc ";
  quoted(out, r.desc);
  for (const std::string& row : r.rows) {
    out += "\nrow ";
    quoted(out, row);
  }
  out += "\nletters ";
  append_letters(out, r.letters);
  out += "\ncursor ";
  out += static_cast<char>('a' + r.cursor);
  out += '\n';
  if (!r.absent.empty()) out += workbench::encode_absent(r.absent) + '\n';
  if (!r.tentative.empty()) out += workbench::encode_tentative(r.tentative) + '\n';
  if (!r.puzzle.empty()) {
    out += "puzzle " + r.puzzle + "\nclock " + std::to_string(r.clock_ms) + '\n';
    if (r.solved) out += "solved\n";
  }
  for (const Assignments& step : r.history) {
    out += "undo ";
    append_letters(out, step);
    out += '\n';
  }
  return out;
}

std::optional<SolveRecord> decode_solve(std::string_view text, int* bad_line) {
  int at = 1;
  auto fail = [&]() -> std::optional<SolveRecord> {
    if (bad_line != nullptr) *bad_line = at;
    return std::nullopt;
  };
  auto lines = lines_of(text);
  if (!lines) {
    at = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    return fail();
  }
  const std::vector<std::string_view>& l = *lines;
  auto line = [&](std::size_t i) -> std::string_view {
    at = static_cast<int>(i) + 1;
    return i < l.size() ? l[i] : std::string_view{};
  };

  SolveRecord r;
  const bool first_version = line(0) == kFirstHeader;
  if (line(0) != kHeader && !first_version) return fail();
  auto name = quoted_value(line(1), "name", kNameLimit);
  // A plain file name: F7 after a resume writes to it in the current directory.
  if (!name || name->empty() || has_control_byte(*name) || name->find('/') != std::string::npos)
    return fail();
  r.name = *name;
  auto file = quoted_value(line(2), "file", SIZE_MAX);
  // F7 after a resume replaces that file: it must be the quote's own, not any file at all.
  if (!file || has_zero_byte(*file) ||
      (!file->empty() && (file->front() != '/' || !names_file(*file, r.name))))
    return fail();
  r.file = *file;
  auto desc = quoted_value(line(3), "desc", kDescLimit);
  if (!desc || has_zero_byte(*desc)) return fail();
  r.desc = *desc;
  for (int i = 0; i < kQuoteLines; ++i) {
    auto row = quoted_value(line(4 + static_cast<std::size_t>(i)), "row", kRowBytes);
    if (!row || row->size() != kRowBytes) return fail();
    r.rows[static_cast<std::size_t>(i)] = *row;
  }
  auto letters = letters_of(value_of(line(11), "letters"));
  if (!letters) return fail();
  r.letters = *letters;
  auto cursor = value_of(line(12), "cursor");
  if (!cursor || cursor->size() != 1 || (*cursor)[0] < 'a' || (*cursor)[0] > 'z') return fail();
  r.cursor = (*cursor)[0] - 'a';
  if (first_version && l.size() != kFixedLines) {
    at = kFixedLines + 1;
    return fail();
  }
  std::size_t i = kFixedLines;
  if (i < l.size() && value_of(line(i), "absent")) {
    auto absent = workbench::decode_absent(line(i));
    if (!absent) return fail();
    r.absent = *absent;
    ++i;
  }
  if (i < l.size() && value_of(line(i), "tentative")) {
    auto tentative = workbench::decode_tentative(line(i));
    if (!tentative) return fail();
    r.tentative = *tentative;
    ++i;
  }
  if (!first_version && i < l.size() && value_of(l[i], "puzzle")) {
    auto made = puzzlemaker::decode(*value_of(line(i), "puzzle"));
    if (!made || !holds_puzzle(r.rows, *made)) return fail();
    r.puzzle = *value_of(l[i], "puzzle");
    auto clock = milliseconds_of(value_of(line(++i), "clock"));
    if (!clock) return fail();
    r.clock_ms = *clock;
    r.solved = ++i < l.size() && l[i] == "solved";
    if (r.solved) ++i;
  }
  for (; i < l.size(); ++i) {
    if (r.history.size() == kSolveHistoryLimit) return fail();
    auto step = letters_of(value_of(line(i), "undo"));
    if (!step) return fail();
    r.history.push_back(*step);
  }
  return r;
}

std::optional<int> solve_number(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}
