// The parts of an ELF executable that the loader maps, found from its file header and program
// headers alone, so that stripping symbols or adding sections leaves them unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace elf {

// A byte range of the file.
struct Range {
  std::size_t offset;
  std::size_t size;
  bool operator==(const Range&) const = default;
};

struct Layout {
  // The file header, the program header table and every PT_LOAD segment's file bytes, merged
  // into disjoint ranges in ascending order.
  std::vector<Range> mapped;
  // The file bytes of the writable PT_LOAD segments, in program header order: where a variable
  // such as the stamp field lives.
  std::vector<Range> writable;
  // The file header's section table fields (e_shoff, e_shentsize, e_shnum, e_shstrndx): inside
  // `mapped`, but rewritten by strip, so the checksum takes them as zero.
  std::vector<Range> section_fields;
};

// Nothing when the image is not a well-formed ELF file with at least one loadable segment.
std::optional<Layout> layout(std::span<const std::uint8_t> image);

}  // namespace elf
