// libFuzzer target for the quote file parser: whatever the bytes, the result is 0 or 3, the
// description and rows 0 to 6 stay terminated inside their arrays, and row 7 is never touched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "puzzle/puzzle.h"
#include "quotefile/quotefile.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "quote parser: %s\n", what);
  std::abort();
}

// The description's length by the loading rule: up to 58 bytes, or through the first line feed.
std::size_t description_length(const std::uint8_t* data, std::size_t size) {
  std::size_t n = 0;
  while (n < kDescLength && n < size)
    if (data[n++] == '\n') break;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every input starts from the same state: a description terminated only in its last byte, and
  // rows of 0x7F terminated at 69.
  std::memset(desc, '~', sizeof desc - 1);
  desc[sizeof desc - 1] = '\0';
  for (auto& row : quote) {
    std::memset(row, 0x7F, kRowTerminator);
    row[kRowTerminator] = '\0';
  }
  char desc_before[kDescSize];
  char quote_before[kQuoteRows][kRowSize];
  std::memcpy(desc_before, desc, sizeof desc);
  std::memcpy(quote_before, quote, sizeof quote);

  int result = parse_quote(std::span<const std::uint8_t>(data, size));

  require(result == kLoaded || result == kNotAQuoteFile, "result neither 0 nor 3");
  // The description holds the bytes read and its terminator right after them; nothing beyond.
  std::size_t n = description_length(data, size);
  if (n == 0) {
    require(std::memcmp(desc, desc_before, sizeof desc) == 0, "desc changed by an empty input");
  } else {
    require(std::memcmp(desc, data, n) == 0 && desc[n] == '\0', "desc not the bytes read");
    require(std::memcmp(desc + n + 1, desc_before + n + 1, sizeof desc - n - 1) == 0,
            "desc written past its terminator");
  }
  // A row takes at most 69 bytes and its terminator, so index 69 always ends it.
  for (int r = 0; r < kQuoteLines; ++r) {
    require(quote[r][kRowTerminator] == '\0', "a row not terminated at 69");
    if (result != kLoaded)
      require(std::memcmp(quote[r], quote_before[r], kRowSize) == 0, "a row changed by result 3");
  }
  require(std::memcmp(quote[kQuoteLines], quote_before[kQuoteLines], kRowSize) == 0,
          "row 7 touched");
  return 0;
}
