// Loading a quote file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

std::string g_failure;  // why the last load_quote failed

// Which check refused the file: the end-of-description mark expected at `pos` is not there.
std::string missing_mark(std::span<const std::uint8_t> bytes, std::size_t pos) {
  char text[96];
  if (bytes.empty())
    std::snprintf(text, sizeof text, "not a quote file: it is empty");
  else if (pos >= bytes.size())
    std::snprintf(text, sizeof text,
                  "not a quote file: it ends after %zu bytes, before the end-of-description mark",
                  bytes.size());
  else
    std::snprintf(text, sizeof text,
                  "not a quote file: byte %zu is 0x%02X, not the end-of-description mark 0x1A", pos,
                  bytes[pos]);
  return text;
}

}  // namespace

int parse_quote(std::span<const std::uint8_t> bytes, cryptoquote::Puzzle& puzzle,
                std::string* why) {
  std::size_t pos = 0;
  std::size_t n = read_field(bytes, pos, puzzle.desc, kDescLength);
  if (n > 0) puzzle.desc[n] = '\0';  // an empty file leaves the description as it was
  if (pos >= bytes.size() || bytes[pos] != kEndOfDesc) {
    if (why) *why = missing_mark(bytes, pos);
    return kNotAQuoteFile;
  }
  ++pos;
  for (int r = 0; r < cryptoquote::kLines; ++r) {
    char row[cryptoquote::kRowSize];
    std::size_t got = read_field(bytes, pos, row, kRowLength);
    if (got == 0) continue;  // the file has ended: the row keeps what it held
    puzzle.take_row(r, row, got);
  }
  return kLoaded;
}

namespace {

// Non-blocking, so a FIFO or device cannot hang the start; only regular files are read.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Reads the quote file open at `fd` (-1: the open failed, errno telling why), and closes it.
int read_quote_fd(int fd, cryptoquote::Puzzle& puzzle, std::string& why) {
  if (fd < 0) {
    why = std::strerror(errno);
    return kCannotOpen;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    close(fd);
    return kCannotOpen;
  }
  std::vector<std::uint8_t> bytes(kReadLimit);
  std::size_t have = 0;
  int read_error = 0;
  while (have < bytes.size()) {
    ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      read_error = errno;  // a read error is no end of file: the quote would be cut short
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  close(fd);
  if (read_error != 0) {
    why = std::strerror(read_error);
    return kCannotOpen;
  }
  bytes.resize(have);
  return parse_quote(bytes, puzzle, &why);
}

}  // namespace

int read_quote_file(const std::string& path, cryptoquote::Puzzle& puzzle, std::string& why) {
  return read_quote_fd(open(path.c_str(), kReadFlags), puzzle, why);
}

int read_quote_file_at(const HeldFolder& folder, const std::string& name,
                       cryptoquote::Puzzle& puzzle, std::string& why) {
  // A link at the name is followed, as a load follows it.
  int fd = is_plain_name(name) ? openat(folder.fd(), name.c_str(), kReadFlags) : -1;
  if (fd < 0 && !is_plain_name(name)) errno = EINVAL;
  return read_quote_fd(fd, puzzle, why);
}

int load_quote(cryptoquote::Puzzle& puzzle) {
  g_failure.clear();
  const char* quote_name = puzzle.quote_name;
  if (std::strcmp(quote_name, cryptoquote::kBlankName) == 0) {
    g_failure = "the quote file name is blank";
    return kNoName;
  }
  std::string path = path_to_open(quote_name);
  std::string why;
  // Read through its folder, which is then held for the saves to come.
  auto [dir, entry] = split_path(path);
  HeldFolder folder;
  int fd = !entry.empty() && folder.open(dir) ? openat(folder.fd(), entry.c_str(), kReadFlags)
                                              : open(path.c_str(), kReadFlags);
  int result = read_quote_fd(fd, puzzle, why);
  if (result == kLoaded)
    remember_loaded_file(quote_name, path, std::move(folder));
  else
    g_failure = path + ": " + why;
  return result;
}

const std::string& load_failure() { return g_failure; }
void reset_load_failure() { g_failure.clear(); }
