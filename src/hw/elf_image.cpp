// Reads only what is needed of either ELF class in either byte order; every offset and count is
// checked against the image before it is used.
#include "hw/elf_image.h"

#include <algorithm>

namespace elf {

namespace {

constexpr std::uint32_t kLoad = 1;                // PT_LOAD
constexpr std::uint32_t kWritable = 2;            // PF_W
constexpr std::uint16_t kExtendedCount = 0xFFFF;  // PN_XNUM: the count kept in a section header

class Reader {
 public:
  Reader(std::span<const std::uint8_t> image, bool big_endian)
      : image_(image), big_endian_(big_endian) {}

  // An unsigned field of `width` bytes at `at`; nothing when it lies outside the image.
  std::optional<std::uint64_t> get(std::size_t at, std::size_t width) const {
    // Comparing `at` first keeps the subtraction from wrapping below zero; adding `at` and `width`
    // instead could overflow.
    if (at > image_.size() || image_.size() - at < width) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Bytes are taken most significant first: little-endian 38 00 is read at k = 1, then k = 0,
      // giving 0x0038.
      std::size_t k = big_endian_ ? i : width - 1 - i;
      v = (v << 8) | image_[at + k];
    }
    return v;
  }

 private:
  std::span<const std::uint8_t> image_;
  bool big_endian_;
};

// The offsets of the fields that differ between the classes.
struct ClassLayout {
  std::size_t header_size, word;
  std::size_t phoff, shoff, shentsize, phentsize, phnum;
  std::size_t p_flags, p_offset, p_filesz, min_phentsize;
};
constexpr ClassLayout kElf32{52, 4, 0x1C, 0x20, 0x2E, 0x2A, 0x2C, 24, 4, 16, 32};
constexpr ClassLayout kElf64{64, 8, 0x20, 0x28, 0x3A, 0x36, 0x38, 4, 8, 32, 56};

// Subtracts rather than adds, so huge values from the file cannot wrap past the test. An empty
// range at the very end fits.
bool fits(std::size_t size, std::uint64_t offset, std::uint64_t length) {
  return offset <= size && length <= size - offset;
}

// Sorting by offset first means each range need only be compared with the last one kept. Touching
// ranges join too: {0, 64} and {64, 56} become {0, 120}. The larger end wins, so a range nested in
// an earlier one does not shorten it.
std::vector<Range> merged(std::vector<Range> ranges) {
  std::erase_if(ranges, [](const Range& r) { return r.size == 0; });
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.offset < b.offset; });
  std::vector<Range> out;
  for (const Range& r : ranges) {
    if (!out.empty() && r.offset <= out.back().offset + out.back().size) {
      std::size_t end = std::max(out.back().offset + out.back().size, r.offset + r.size);
      out.back().size = end - out.back().offset;
    } else {
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace

std::optional<Layout> layout(std::span<const std::uint8_t> image) {
  if (image.size() < 6 || image[0] != 0x7F || image[1] != 'E' || image[2] != 'L' || image[3] != 'F')
    return std::nullopt;
  const ClassLayout* c = image[4] == 1 ? &kElf32 : image[4] == 2 ? &kElf64 : nullptr;
  if (c == nullptr || (image[5] != 1 && image[5] != 2) || image.size() < c->header_size)
    return std::nullopt;
  const Reader r(image, image[5] == 2);

  auto phoff = r.get(c->phoff, c->word);
  auto phentsize = r.get(c->phentsize, 2);
  auto phnum = r.get(c->phnum, 2);
  // Both factors are 16-bit fields, so their product cannot overflow 64 bits. Entries larger than
  // the class minimum are accepted.
  if (!phoff || !phentsize || !phnum || *phnum == 0 || *phnum == kExtendedCount ||
      *phentsize < c->min_phentsize || !fits(image.size(), *phoff, *phentsize * *phnum))
    return std::nullopt;

  // Listed in their own right, since a segment need not cover them; where one does, merging keeps
  // those bytes from being counted twice.
  std::vector<Range> ranges{
      {0, c->header_size},
      {static_cast<std::size_t>(*phoff), static_cast<std::size_t>(*phentsize * *phnum)}};
  std::vector<Range> writable;
  bool any_load = false;
  for (std::uint64_t i = 0; i < *phnum; ++i) {
    // Steps by the file's own entry size, which may exceed the fields read here.
    const std::size_t at = static_cast<std::size_t>(*phoff + i * *phentsize);
    if (r.get(at, 4) != kLoad) continue;
    auto offset = r.get(at + c->p_offset, c->word);
    auto filesz = r.get(at + c->p_filesz, c->word);
    auto flags = r.get(at + c->p_flags, 4);
    // One segment reaching outside the image rejects the whole image rather than being skipped.
    if (!offset || !filesz || !flags || !fits(image.size(), *offset, *filesz)) return std::nullopt;
    const Range segment{static_cast<std::size_t>(*offset), static_cast<std::size_t>(*filesz)};
    ranges.push_back(segment);
    if (*flags & kWritable) writable.push_back(segment);
    // A segment without file bytes counts here as well, though merging drops its empty range.
    any_load = true;
  }
  if (!any_load) return std::nullopt;
  // The 6 bytes span three adjacent 2-byte fields, ending exactly at the header's end: 0x3A + 6 =
  // 64 for ELF64, 0x2E + 6 = 52 for ELF32.
  return Layout{
      merged(std::move(ranges)), std::move(writable), {{c->shoff, c->word}, {c->shentsize, 6}}};
}

}  // namespace elf
