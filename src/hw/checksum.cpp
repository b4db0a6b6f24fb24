// CRC-32 and the stamp field logic, shared by the program and the build's stamp tool.
#include "hw/checksum.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace checksum {

namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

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
  for (std::uint8_t byte : data) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::optional<std::size_t> find_stamp(std::span<const std::uint8_t> image,
                                      std::span<const std::uint8_t> marker) {
  if (marker.empty()) return std::nullopt;
  auto first = std::search(image.begin(), image.end(), marker.begin(), marker.end());
  if (first == image.end()) return std::nullopt;
  auto second = std::search(first + 1, image.end(), marker.begin(), marker.end());
  if (second != image.end()) return std::nullopt;
  auto offset = static_cast<std::size_t>(first - image.begin());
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

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool program_file_intact(const std::string& path) {
  auto image = read_file(path);
  return image && image_intact(*image, stamp_marker());
}

}  // namespace checksum
