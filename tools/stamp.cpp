// Post-link step, before any stripping: writes the CRC-32 of what the loader maps from the finished
// executable into its stamp field, so that the program's self-check can tell whether its file has
// been altered. Fails the build on any error.
#include <cstdio>
#include <fstream>
#include <string>

#include "hw/checksum.h"

namespace {

int fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "korvanex_stamp: %s: %s\n", path.c_str(), what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvanex_stamp EXECUTABLE\n");
    return 2;
  }
  const std::string path = argv[1];
  auto image = checksum::read_file(path);
  if (!image) return fail(path, "cannot read the file");
  const auto marker = checksum::stamp_marker();
  auto crc_offset = checksum::program_stamp(*image, marker);
  if (!crc_offset) return fail(path, "not an ELF file with a single stamp field");
  if (!checksum::stamp_image(*image, marker)) return fail(path, "cannot stamp the file");

  // Only the CRC bytes change: write them in place.
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!out) return fail(path, "cannot open the file for writing");
  out.seekp(static_cast<std::streamoff>(*crc_offset));
  out.write(reinterpret_cast<const char*>(image->data() + *crc_offset), checksum::kCrcSize);
  out.close();
  if (!out) return fail(path, "cannot write the stamp");

  auto check = checksum::read_file(path);
  if (!check || !checksum::image_intact(*check, marker)) return fail(path, "stamp did not verify");
  return 0;
}
