// The stamp field logic, shared by the program and the build's stamp tool.
#include "hw/checksum.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hw/elf_image.h"

namespace checksum {

namespace {

// The CRC of `count` zero bytes, continuing from `crc`.
std::uint32_t crc32_zeros(std::size_t count, std::uint32_t crc) {
  static constexpr std::uint8_t kZeros[16] = {};
  for (; count > 0; count -= std::min(count, sizeof kZeros))
    crc = crc32(std::span(kZeros, std::min(count, sizeof kZeros)), crc);
  return crc;
}

// A descriptor of the regular file at `path` and its size, or -1 and why not.
int open_regular(const std::string& path, std::size_t& size, const char*& why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = st.st_mode == 0       ? strerror(errno)
          : S_ISDIR(st.st_mode) ? strerror(EISDIR)
                                : "not a regular file";
    close(fd);
    return -1;
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

// The whole pages of a summed stretch of the mapped file given back, so that the check never
// holds more than one stretch of the file in memory (a file mapping's pages count as the
// program's own while they are mapped).
void release_pages(std::span<const std::uint8_t> stretch) {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto from = reinterpret_cast<std::uintptr_t>(stretch.data());
  auto to = from + stretch.size();
  from = (from + page - 1) / page * page;
  to = to / page * page;
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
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
  // The field is a variable, so only the writable segments are searched: a small part of the
  // file. The sum covers every mapped byte, so a copy of the marker elsewhere is caught too.
  std::optional<std::size_t> field;
  for (const elf::Range& r : layout->writable) {
    auto range = image.subspan(r.offset, r.size);
    // find_stamp refuses a marker twice in one segment or a field cut by its end; a second
    // segment with the marker is refused here.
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
                                              std::size_t crc_offset, SummedStretch done) {
  auto layout = elf::layout(image);
  if (!layout) return std::nullopt;
  std::vector<elf::Range> zeros = layout->section_fields;
  zeros.push_back({crc_offset, kCrcSize});
  std::sort(zeros.begin(), zeros.end(),
            [](const elf::Range& a, const elf::Range& b) { return a.offset < b.offset; });
  std::uint32_t crc = 0;
  // Summed a stretch at a time, each handed to `done` once summed.
  constexpr std::size_t kStretch = 128 * 1024;
  auto sum = [&](std::size_t from, std::size_t count) {
    while (count > 0) {
      const std::size_t n = std::min(count, kStretch);
      crc = crc32(image.subspan(from, n), crc);
      if (done != nullptr) done(image.subspan(from, n));
      from += n;
      count -= n;
    }
  };
  for (const elf::Range& r : layout->mapped) {
    std::size_t at = r.offset;
    const std::size_t end = r.offset + r.size;
    for (const elf::Range& z : zeros) {
      std::size_t from = std::max(z.offset, at), to = std::min(z.offset + z.size, end);
      if (from >= to) continue;
      sum(at, from - at);
      crc = crc32_zeros(to - from, crc);
      at = to;
    }
    sum(at, end - at);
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

bool image_intact(std::span<const std::uint8_t> image, std::span<const std::uint8_t> marker,
                  SummedStretch done) {
  auto crc_offset = program_stamp(image, marker);
  if (!crc_offset) return false;
  const std::uint32_t stored = stored_crc(image, *crc_offset);
  return stored == program_checksum(image, *crc_offset, done);
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* reason) {
  auto fail = [reason](const char* why) {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const char* why = nullptr;
  std::size_t size = 0;
  int fd = open_regular(path, size, why);
  if (fd < 0) return fail(why);
  std::vector<std::uint8_t> bytes(size);
  std::size_t have = 0;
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
  const char* why = nullptr;
  std::size_t size = 0;
  int fd = open_regular(path, size, why);
  if (fd < 0) {
    check.reason = why;
    return check;
  }
  // Mapped, not copied: only the pages the sum reads are touched, straight from the page cache.
  void* map = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  const int map_errno = errno;
  close(fd);
  if (map == MAP_FAILED) {
    check.reason = strerror(map_errno);
    return check;
  }
  std::span<const std::uint8_t> image(static_cast<const std::uint8_t*>(map), map ? size : 0);
  check.result =
      image_intact(image, stamp_marker(), release_pages) ? FileCheck::kIntact : FileCheck::kAltered;
  if (map != nullptr) munmap(map, size);
  return check;
}

}  // namespace checksum
