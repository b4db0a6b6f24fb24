// Loading a quote file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "puzzle/state.h"
#include "quotefile/quotefile.h"
#include "quotefile/source.h"

namespace {

// Reads into `dest` until `limit` bytes, or a line feed (kept), or the end of the input; returns
// the count. The caller terminates.
std::size_t read_field(std::span<const std::uint8_t> bytes, std::size_t& pos, char* dest,
                       std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && pos < bytes.size()) {
    std::uint8_t b = bytes[pos++];
    dest[n++] = static_cast<char>(b);
    if (b == '\n') break;
  }
  return n;
}

// Larger than any quote file needs; nothing after row 6 is read anyway.
constexpr std::size_t kReadLimit = 4096;

}  // namespace

int parse_quote(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  std::size_t n = read_field(bytes, pos, desc, kDescLength);
  if (n > 0) desc[n] = '\0';  // an empty file leaves the description as it was
  if (pos >= bytes.size() || bytes[pos] != kEndOfDesc) return kNotAQuoteFile;
  ++pos;
  for (int r = 0; r < kQuoteLines; ++r) {
    char row[kRowSize];
    std::size_t got = read_field(bytes, pos, row, kRowLength);
    if (got == 0) continue;  // the file has ended: the row keeps what it held
    std::memcpy(quote[r], row, got);
    quote[r][got] = '\0';
  }
  return kLoaded;
}

int load_quote() {
  if (std::strcmp(quote_name, kBlankQuoteName) == 0) return kNoName;
  // Non-blocking, so a FIFO or device cannot hang the start; only regular files are read.
  std::string path = path_to_open(quote_name);
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kCannotOpen;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kCannotOpen;
  }
  std::vector<std::uint8_t> bytes(kReadLimit);
  std::size_t have = 0;
  bool failed = false;
  while (have < bytes.size()) {
    ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;  // a read error is no end of file: the quote would be cut short
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  close(fd);
  if (failed) return kCannotOpen;
  bytes.resize(have);
  int result = parse_quote(bytes);
  if (result == kLoaded) remember_loaded_file(quote_name, path);
  return result;
}
