// libFuzzer target for the solve file's reader: whatever the bytes, a record that is accepted
// keeps every limit the program relies on, and writing it out reads back the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "puzzle/assist.h"
#include "puzzle/state.h"
#include "solvefile/solvefile.h"

namespace {

// Aborts on a broken rule because libFuzzer counts a normal return as a pass.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "solve file: %s\n", what);
  std::abort();
}

// Compares field by field, so a field added to SolveRecord must be added here too, or its loss in
// the round trip goes unnoticed.
bool same(const SolveRecord& a, const SolveRecord& b) {
  return a.name == b.name && a.file == b.file && a.desc == b.desc && a.rows == b.rows &&
         a.letters == b.letters && a.cursor == b.cursor && a.history == b.history;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int line = 0;
  auto record = decode_solve(text, &line);
  if (!record) {
    // The line starts at 0, so a refusal that never sets it fails here.
    require(line >= 1, "a refusal without a line");
    return 0;
  }
  require(!record->name.empty() && record->name.size() < kQuoteNameSize, "name out of bounds");
  require(record->desc.size() < kDescSize, "description out of bounds");
  for (const auto& row : record->rows) require(row.size() == kRowTerminator, "row not 69 bytes");
  require(record->cursor >= 0 && record->cursor < kLetterCount, "cursor not a letter");
  require(record->name.find('/') == std::string::npos, "a name with a path");
  require(record->history.size() <= kSolveHistoryLimit, "history beyond its limit");
  // Spaces may repeat but a capital may not: in "AB A" the second A finds taken[0] already set.
  // The range test comes first so that no other character indexes the array.
  auto check_letters = [](const Assignments& letters) {
    bool taken[kLetterCount] = {};
    for (char c : letters) {
      if (c == ' ') continue;
      require(c >= 'A' && c <= 'Z' && !taken[c - 'A'], "a letter twice, or not a capital");
      taken[c - 'A'] = true;
    }
  };
  check_letters(record->letters);
  // Each step gets a fresh taken array, so a letter may recur across steps.
  for (const Assignments& step : record->history) check_letters(step);
  // Compares records rather than text, so accepted input need not match the encoder's own
  // spelling.
  auto again = decode_solve(encode_solve(*record));
  require(again && same(*again, *record), "written out, it does not read back the same");
  return 0;
}
