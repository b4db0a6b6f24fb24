// CRC-32 and the stamp field logic, shared by the program and the build's stamp tool.
#include "hw/checksum.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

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

std::uint32_t image_checksum(std::span<const std::uint8_t> image, std::size_t crc_offset) {
  std::uint32_t crc = crc32(image.first(crc_offset));
  crc = crc32_zeros(kCrcSize, crc);
  return crc32(image.subspan(crc_offset + kCrcSize), crc);
}

bool stamp_image(std::span<std::uint8_t> image, std::span<const std::uint8_t> marker) {
  auto field = find_stamp(image, marker);
  if (!field) return false;
  std::size_t crc_offset = *field + kMarkerSize;
  std::uint32_t crc = image_checksum(image, crc_offset);
  for (std::size_t i = 0; i < kCrcSize; ++i) image[crc_offset + i] = (crc >> (8 * i)) & 0xFF;
  return true;
}

bool image_intact(std::span<const std::uint8_t> image, std::span<const std::uint8_t> marker) {
  auto field = find_stamp(image, marker);
  if (!field) return false;
  std::size_t crc_offset = *field + kMarkerSize;
  return stored_crc(image, crc_offset) == image_checksum(image, crc_offset);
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
  auto image = read_file(path, &check.reason);
  if (image)
    check.result = image_intact(*image, stamp_marker()) ? FileCheck::kIntact : FileCheck::kAltered;
  return check;
}

}  // namespace checksum
