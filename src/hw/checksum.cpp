// CRC-32 and the stamp field logic, shared by the program and the build's stamp tool.
#include "hw/checksum.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "hw/elf_image.h"

namespace checksum {

namespace {

using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table k gives the CRC of a byte followed by k zero bytes, so eight bytes are taken at a time.
constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = make_crc_tables();
constexpr const std::array<std::uint32_t, 256>& kCrcTable = kCrc[0];

std::uint32_t crc32_zeros(std::size_t count, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = kCrcTable[crc & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t stored_crc(std::span<const std::uint8_t> image, std::size_t crc_offset) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < kCrcSize; ++i) crc |= std::uint32_t{image[crc_offset + i]} << (8 * i);
  return crc;
}

}  // namespace

std::vector<std::uint8_t> stamp_marker() {
  std::vector<std::uint8_t> marker(kMarkerSize);
  for (std::size_t i = 0; i < kMarkerSize; ++i) marker[i] = korvanex_stamp[i];
  return marker;
}

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
  crc = ~crc;
  const std::uint8_t* p = data.data();
  std::size_t n = data.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t lo = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                              std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
          kCrc[4][lo >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = kCrcTable[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::optional<std::size_t> find_stamp(std::span<const std::uint8_t> image,
                                      std::span<const std::uint8_t> marker) {
  if (marker.empty()) return std::nullopt;
  auto find_from = [&](std::size_t from) -> const std::uint8_t* {
    if (from >= image.size()) return nullptr;
    return static_cast<const std::uint8_t*>(
        memmem(image.data() + from, image.size() - from, marker.data(), marker.size()));
  };
  const std::uint8_t* first = find_from(0);
  if (first == nullptr) return std::nullopt;
  auto offset = static_cast<std::size_t>(first - image.data());
  if (find_from(offset + 1) != nullptr) return std::nullopt;
  // The whole field must lie inside the image.
  if (image.size() - offset < kFieldSize) return std::nullopt;
  return offset;
}

std::optional<std::size_t> program_stamp(std::span<const std::uint8_t> image,
                                         std::span<const std::uint8_t> marker) {
  auto layout = elf::layout(image);
  if (!layout) return std::nullopt;
  std::optional<std::size_t> field;
  for (const elf::Range& r : layout->mapped) {
    auto range = image.subspan(r.offset, r.size);
    // A marker that occurs twice in one range is refused by find_stamp; a second one in another
    // range here. find_stamp also wants the whole field inside the range.
    if (auto at = find_stamp(range, marker)) {
      if (field) return std::nullopt;
      field = r.offset + *at;
    } else if (memmem(range.data(), range.size(), marker.data(), marker.size()) != nullptr) {
      return std::nullopt;
    }
  }
  if (!field) return std::nullopt;
  return *field + kMarkerSize;
}

std::optional<std::uint32_t> program_checksum(std::span<const std::uint8_t> image,
                                              std::size_t crc_offset) {
  auto layout = elf::layout(image);
  if (!layout) return std::nullopt;
  std::vector<elf::Range> zeros = layout->section_fields;
  zeros.push_back({crc_offset, kCrcSize});
  std::sort(zeros.begin(), zeros.end(),
            [](const elf::Range& a, const elf::Range& b) { return a.offset < b.offset; });
  std::uint32_t crc = 0;
  for (const elf::Range& r : layout->mapped) {
    std::size_t at = r.offset;
    const std::size_t end = r.offset + r.size;
    for (const elf::Range& z : zeros) {
      std::size_t from = std::max(z.offset, at), to = std::min(z.offset + z.size, end);
      if (from >= to) continue;
      crc = crc32(image.subspan(at, from - at), crc);
      crc = crc32_zeros(to - from, crc);
      at = to;
    }
    crc = crc32(image.subspan(at, end - at), crc);
  }
  return crc;
}

bool stamp_image(std::span<std::uint8_t> image, std::span<const std::uint8_t> marker) {
  auto crc_offset = program_stamp(image, marker);
  if (!crc_offset) return false;
  auto crc = program_checksum(image, *crc_offset);
  if (!crc) return false;
  for (std::size_t i = 0; i < kCrcSize; ++i) image[*crc_offset + i] = (*crc >> (8 * i)) & 0xFF;
  return true;
}

bool image_intact(std::span<const std::uint8_t> image, std::span<const std::uint8_t> marker) {
  auto crc_offset = program_stamp(image, marker);
  if (!crc_offset) return false;
  return stored_crc(image, *crc_offset) == program_checksum(image, *crc_offset);
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* reason) {
  auto fail = [reason](const char* why) {
    if (reason) *reason = why;
    return std::nullopt;
  };
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* why = st.st_mode == 0       ? strerror(errno)
                      : S_ISDIR(st.st_mode) ? strerror(EISDIR)
                                            : "not a regular file";
    close(fd);
    return fail(why);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  const char* why = nullptr;
  while (why == nullptr && have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      why = strerror(errno);
    else if (n == 0)
      why = "it ended before its size";
    else
      have += static_cast<std::size_t>(n);
  }
  close(fd);
  if (why != nullptr) return fail(why);
  return bytes;
}

FileCheck check_program_file(const std::string& path) {
  FileCheck check{FileCheck::kUnreadable, ""};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    check.reason = strerror(errno);
    return check;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    check.reason = st.st_mode == 0       ? strerror(errno)
                   : S_ISDIR(st.st_mode) ? strerror(EISDIR)
                                         : "not a regular file";
    close(fd);
    return check;
  }
  // Mapped, not copied: only the pages the sum reads are touched, straight from the page cache.
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  const int map_errno = errno;
  close(fd);
  if (map == MAP_FAILED) {
    check.reason = strerror(map_errno);
    return check;
  }
  std::span<const std::uint8_t> image(static_cast<const std::uint8_t*>(map), map ? size : 0);
  check.result = image_intact(image, stamp_marker()) ? FileCheck::kIntact : FileCheck::kAltered;
  if (map != nullptr) munmap(map, size);
  return check;
}

}  // namespace checksum
