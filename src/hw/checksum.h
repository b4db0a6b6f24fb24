// The self-check of the program's own file. The build stamps a CRC-32 of what the loader maps
// from the finished executable into the one stamp field it holds; at start the program
// recomputes it over its file. Symbol tables, debug sections and the section table lie outside
// the sum, so stripping the file keeps it passing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace checksum {

// The stamp field: a marker that occurs nowhere else in the executable, the CRC (little-endian)
// and spare bytes. Defined once, initialised with the marker and a zero CRC; volatile so that the
// marker is only ever read from the field and never copied elsewhere by the compiler.
constexpr std::size_t kMarkerSize = 16;
constexpr std::size_t kCrcSize = 4;
constexpr std::size_t kFieldSize = 24;
extern volatile unsigned char korvanex_stamp[kFieldSize];

// The marker, read from the field in memory.
std::vector<std::uint8_t> stamp_marker();

// CRC-32 (reflected, polynomial 0xEDB88320), continuing from a previous value.
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

// Offset of the marker in the image; nothing unless it occurs exactly once.
std::optional<std::size_t> find_stamp(std::span<const std::uint8_t> image,
                                      std::span<const std::uint8_t> marker);

// Offset of the CRC in an ELF image: its stamp field found exactly once, whole, within the
// writable loadable segments. Nothing for an image that is not ELF or holds no single field.
std::optional<std::size_t> program_stamp(std::span<const std::uint8_t> image,
                                         std::span<const std::uint8_t> marker);

// CRC-32 of the mapped ranges of an ELF image in file order, with the file header's section
// table fields and the 4 bytes at crc_offset taken as zero; nothing for an image that is not ELF.
// `done`, if given, is told of each stretch of the image once it has been summed, in file order,
// so that a caller can let go of pages it will not read again.
using SummedStretch = void (*)(std::span<const std::uint8_t> stretch);
std::optional<std::uint32_t> program_checksum(std::span<const std::uint8_t> image,
                                              std::size_t crc_offset, SummedStretch done = nullptr);

// Writes the checksum into an ELF image's stamp field; false when there is no single field.
bool stamp_image(std::span<std::uint8_t> image, std::span<const std::uint8_t> marker);

// Whether the ELF image holds exactly one stamp field whose CRC matches the image.
bool image_intact(std::span<const std::uint8_t> image, std::span<const std::uint8_t> marker,
                  SummedStretch done = nullptr);

// The whole file, or nothing when it cannot be read (then `reason`, if given, says why).
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path,
                                                   std::string* reason = nullptr);

// What the self-check finds in a file, which it maps rather than reads: the image the build
// stamped, another one, or nothing it could read (`reason` says why).
struct FileCheck {
  enum Result { kIntact, kAltered, kUnreadable } result;
  std::string reason;
};
FileCheck check_program_file(const std::string& path);

}  // namespace checksum

// Start-up step 1: when the program knows its own file and that file has been altered, or cannot
// be read so that the run cannot vouch for itself, writes a one-line message to standard output
// and ends the run with exit status 2.
void self_check();
