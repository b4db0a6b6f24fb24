// The self-check's checksum and stamp field: CRC-32, finding the one field, the parts of an ELF
// file that the sum covers, stamping and checking, and which file the program checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "console/headless_console.h"
#include "hw/checksum.h"
#include "hw/elf_image.h"
#include "hw/program_file.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Handed to the checksum functions as an argument, so the images built here do not depend on the
// program's own stamp. The tests of self_check use stamp_marker() instead, because self_check
// takes no marker.
const Bytes kMarker = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A small image: filler, the field (marker, zero CRC, spare) at `at`, more filler.
Bytes image_with_field(const Bytes& marker, std::size_t at = 100, std::size_t size = 300) {
  Bytes image(size);
  // The filler counts up from 7 and wraps after 255, so neighbouring bytes differ.
  std::iota(image.begin(), image.end(), std::uint8_t{7});
  std::copy(marker.begin(), marker.end(), image.begin() + at);
  // Up to eight zero bytes follow the marker, four for the CRC and four spare, fewer if the image
  // ends first: at 100 in an image of 120, 120 - 100 - 16 leaves 4. The marker itself must fit, or
  // the unsigned subtraction wraps.
  std::size_t rest = std::min<std::size_t>(8, size - at - checksum::kMarkerSize);
  std::fill_n(image.begin() + at + checksum::kMarkerSize, rest, 0);
  return image;
}

void fill(Bytes& image, std::size_t at, std::size_t count, std::uint8_t value) {
  for (std::size_t i = 0; i < count; ++i) image.at(at + i) = value;
}

// Writes the lowest byte first, as a little-endian ELF file needs: 300 in two bytes becomes 0x2C,
// 0x01. The width may be at most 8, and the range must lie inside the image, since [] does not
// check it.
void put(Bytes& image, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) image[at + i] = (value >> (8 * i)) & 0xFF;
}

// A minimal 64-bit little-endian ELF file: the header, one program header, a PT_LOAD segment of
// the first kMapped bytes holding the field at kField, then bytes that no segment maps, as a
// section table would be.
constexpr std::size_t kMapped = 300, kField = 200, kFileSize = 400;
Bytes tiny_elf(const Bytes& marker) {
  Bytes image = image_with_field(marker, kField, kFileSize);
  // Clears the 64-byte header and the one 56-byte program header, 120 bytes in all, so that fields
  // not set below are zero. The stamp field at 200 is out of reach.
  std::fill_n(image.begin(), 120, 0);
  // After the magic come class 2 (64-bit), data encoding 1 (little-endian) and version 1.
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), image.begin());
  put(image, 0x20, 64, 8);          // e_phoff
  // The section table is said to start at the first byte past the segment, so its one 64-byte
  // entry ends at 364, inside the 400-byte file but unmapped.
  put(image, 0x28, kMapped, 8);     // e_shoff
  put(image, 0x34, 64, 2);          // e_ehsize
  put(image, 0x36, 56, 2);          // e_phentsize
  put(image, 0x38, 1, 2);           // e_phnum
  put(image, 0x3A, 64, 2);          // e_shentsize
  put(image, 0x3C, 1, 2);           // e_shnum
  put(image, 64, 1, 4);             // p_type PT_LOAD
  // The segment has to be writable, because a field that lies only in a read-only segment is
  // refused.
  put(image, 64 + 4, 6, 4);         // p_flags PF_R | PF_W
  put(image, 64 + 8, 0, 8);         // p_offset
  put(image, 64 + 32, kMapped, 8);  // p_filesz
  return image;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(checksum::crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(checksum::crc32({}), 0u);
  EXPECT_EQ(checksum::crc32(bytes_of("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  // Continuing from a previous value is the same as one pass.
  Bytes all = bytes_of("123456789");
  // The second argument is the finished CRC of the bytes before, here of "1234", and the call goes
  // on with "56789".
  EXPECT_EQ(checksum::crc32(std::span(all).subspan(4), checksum::crc32(std::span(all).first(4))),
            0xCBF43926u);
}

TEST(Stamp, FindsExactlyOneField) {
  EXPECT_EQ(checksum::find_stamp(image_with_field(kMarker, 100), kMarker), 100u);
  // Offset 0 is a valid find and must stay distinct from finding nothing, which the cases below
  // test as false.
  EXPECT_EQ(checksum::find_stamp(image_with_field(kMarker, 0), kMarker), 0u);

  Bytes none(300, 0x55);
  EXPECT_FALSE(checksum::find_stamp(none, kMarker));

  Bytes two = image_with_field(kMarker, 40);
  // The second copy is the marker alone, without a zeroed CRC after it; that is enough to make the
  // place ambiguous.
  std::copy(kMarker.begin(), kMarker.end(), two.begin() + 200);
  EXPECT_FALSE(checksum::find_stamp(two, kMarker));

  // A marker too close to the end to hold the whole field.
  Bytes cut = image_with_field(kMarker, 100, 120);
  EXPECT_FALSE(checksum::find_stamp(cut, kMarker));
}

TEST(Stamp, MarkerComesFromTheField) {
  Bytes marker = checksum::stamp_marker();
  ASSERT_EQ(marker.size(), checksum::kMarkerSize);
  for (std::size_t i = 0; i < marker.size(); ++i) EXPECT_EQ(marker[i], checksum::korvanex_stamp[i]);
  // The test program is itself not stamped, so everything after the marker is still zero.
  for (std::size_t i = checksum::kMarkerSize; i < checksum::kFieldSize; ++i)
    EXPECT_EQ(checksum::korvanex_stamp[i], 0) << "field byte " << i;
}

TEST(Elf, LayoutCoversHeaderProgramHeadersAndLoadableSegments) {
  auto layout = elf::layout(tiny_elf(kMarker));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->mapped, (std::vector<elf::Range>{{0, kMapped}}));
  EXPECT_EQ(layout->writable, (std::vector<elf::Range>{{0, kMapped}}));
  // The first range is e_shoff, the second the three two-byte fields e_shentsize, e_shnum and
  // e_shstrndx. Tools that strip or add sections rewrite these, so they are listed apart.
  EXPECT_EQ(layout->section_fields, (std::vector<elf::Range>{{0x28, 8}, {0x3A, 6}}));

  // A segment away from the headers, and one empty: the ranges stay apart and in order.
  Bytes two = tiny_elf(kMarker);
  // The second program header starts at 64 + 56 = 120, where tiny_elf left filler; only its type,
  // offset and file size are set here. Its flags keep the filler, whose lowest byte, at 124, is 7
  // + 124 = 0x83 and so has the PF_W bit 2 set. That is why this segment counts as writable below.
  put(two, 0x38, 2, 2);
  put(two, 64 + 32, 40, 8);
  put(two, 120, 1, 4);
  put(two, 120 + 8, 250, 8);
  put(two, 120 + 32, 100, 8);
  put(two, 64 + 4, 5, 4);  // the first one read-only and executable
  layout = elf::layout(two);
  ASSERT_TRUE(layout);
  // The first segment now has only 40 bytes, but the header and two program headers take 64 + 2 *
  // 56 = 176, and these are covered whether a segment maps them or not. Each range is an offset
  // and a length, not an end.
  EXPECT_EQ(layout->mapped, (std::vector<elf::Range>{{0, 176}, {250, 100}}));
  EXPECT_EQ(layout->writable, (std::vector<elf::Range>{{250, 100}}));
}

// The fast paths against the plain bitwise definition: every length around the block sizes, and
// continued from earlier values.
TEST(Crc32, AgreesWithTheBitwiseDefinitionAtEveryLength) {
  auto bitwise = [](std::span<const std::uint8_t> data, std::uint32_t crc) {
    // Inverting on entry undoes the inversion at the return of an earlier call, which is what
    // makes continuing from a value work. A first call with 0 therefore starts from all ones.
    crc = ~crc;
    for (std::uint8_t byte : data) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  };
  Bytes data(5000);
  std::uint32_t seed = 12345;
  // A fixed seed and unsigned arithmetic that wraps give the same bytes on every run, so a failing
  // length can be repeated.
  for (auto& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<std::size_t> lengths(300);
  std::iota(lengths.begin(), lengths.end(), 0);
  lengths.insert(lengths.end(), {1023, 1024, 1025, 4999, 5000});
  for (std::size_t length : lengths) {
    // Starting at 3 as well tries data that begins off a word boundary.
    for (std::size_t start : {std::size_t{0}, std::size_t{3}}) {
      // From 3 the lengths 4999 and 5000 would run past the 5000 bytes, so they are tried from 0
      // only.
      if (start + length > data.size()) continue;
      auto part = std::span(data).subspan(start, length);
      for (std::uint32_t before : {0u, 0xFFFFFFFFu, 0x12345678u})
        ASSERT_EQ(checksum::crc32(part, before), bitwise(part, before))
            << "length " << length << " from " << start << " after " << before;
    }
  }
}

TEST(Checksum, TakesTheCrcAndTheSectionTableFieldsAsZero) {
  Bytes image = tiny_elf(kMarker);
  // The second argument is the offset of the CRC, 200 + 16 = 216, and not that of the field.
  const auto expected = checksum::program_checksum(image, kField + checksum::kMarkerSize);
  ASSERT_TRUE(expected);
  // Despite its name this copy gets nonzero bytes, in just the places the sum must ignore: the
  // CRC, the section table's header fields and the 100 bytes past the segment.
  Bytes zeroed = image;
  fill(zeroed, kField + checksum::kMarkerSize, 4, 0xAA);
  fill(zeroed, 0x28, 8, 0x55);
  fill(zeroed, 0x3A, 6, 0x77);
  fill(zeroed, kMapped, kFileSize - kMapped, 0x99);
  EXPECT_EQ(checksum::program_checksum(zeroed, kField + checksum::kMarkerSize), expected);
  // Nothing else of the mapped bytes is left out: the sum is the CRC of exactly those bytes.
  Bytes plain(image.begin(), image.begin() + kMapped);
  // Only the header fields need clearing; the CRC in this copy is still zero because the image was
  // not stamped.
  fill(plain, 0x28, 8, 0);
  fill(plain, 0x3A, 6, 0);
  EXPECT_EQ(expected, checksum::crc32(plain));
}

TEST(Stamp, StampedImageIsIntactAndEveryMappedByteIsCaught) {
  const Bytes blank = tiny_elf(kMarker);
  // The zero CRC of a blank field does not match the computed sum, so a program that was not
  // stamped does not pass as intact.
  EXPECT_FALSE(checksum::image_intact(blank, kMarker)) << "an unstamped image passed";

  Bytes stamped = blank;
  ASSERT_TRUE(checksum::stamp_image(stamped, kMarker));
  EXPECT_TRUE(checksum::image_intact(stamped, kMarker));
  // Stamping again changes nothing.
  Bytes again = stamped;
  // The CRC counts as zero in the sum, so the value already stored cannot influence the new one.
  ASSERT_TRUE(checksum::stamp_image(again, kMarker));
  EXPECT_EQ(again, stamped);

  // Any mapped byte, the marker, the CRC and the spare bytes included; not the section table's
  // fields of the header nor the bytes no segment maps.
  auto free_to_change = [](std::size_t i) {
    return (i >= 0x28 && i < 0x30) || (i >= 0x3A && i < 0x40) || i >= kMapped;
  };
  for (std::size_t i = 0; i < stamped.size(); ++i) {
    // None of the three masks is zero, so the byte really changes: its lowest bit, its highest, or
    // all eight.
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes altered = stamped;
      altered[i] ^= flip;
      // An equality checks both directions: byte 0x28 must be free to change, while 0x30, right
      // after e_shoff, must be caught.
      EXPECT_EQ(checksum::image_intact(altered, kMarker), free_to_change(i))
          << "byte " << i << " xor " << int{flip};
    }
  }
}

TEST(Stamp, RefusesImagesThatAreNotOneStampedProgram) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  };
  // Each entry spoils one thing in a valid image. The offset that wraps is the subtlest: the
  // largest 64-bit value plus 300 comes to 299, which would look as if it lay inside the file. A
  // segment of 190 bytes ends before the field at 200; one of 220 still holds the marker and the
  // CRC but not the spare bytes. Type 4 is PT_NOTE, which is not loaded, and the second marker at
  // 140 lies between the headers and the real field.
  const Case cases[] = {
      {"no ELF file", [](Bytes& b) { b = image_with_field(kMarker, 100, 300); }},
      {"cut short inside the header", [](Bytes& b) { b.resize(40); }},
      {"an unknown class", [](Bytes& b) { b[4] = 3; }},
      {"no program header", [](Bytes& b) { put(b, 0x38, 0, 2); }},
      {"program headers past the end", [](Bytes& b) { put(b, 0x20, kFileSize - 20, 8); }},
      {"program headers too small", [](Bytes& b) { put(b, 0x36, 20, 2); }},
      {"a segment past the end", [](Bytes& b) { put(b, 64 + 32, kFileSize + 1, 8); }},
      {"an offset that wraps around", [](Bytes& b) { put(b, 64 + 8, ~std::uint64_t{0}, 8); }},
      {"no loadable segment", [](Bytes& b) { put(b, 64, 4, 4); }},
      {"the field only where nothing is mapped", [](Bytes& b) { put(b, 64 + 32, 190, 8); }},
      {"the field only in a read-only segment", [](Bytes& b) { put(b, 64 + 4, 5, 4); }},
      {"a second marker in the segment",
       [](Bytes& b) { std::copy(kMarker.begin(), kMarker.end(), b.begin() + 140); }},
      {"the field cut by the segment's end", [](Bytes& b) { put(b, 64 + 32, kField + 20, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = tiny_elf(kMarker);
    c.change(image);
    // Stamping works on a second copy, so the altered image is kept to show that a refusal writes
    // nothing.
    Bytes copy = image;
    EXPECT_FALSE(checksum::stamp_image(copy, kMarker));
    EXPECT_EQ(copy, image) << "a refused image was changed";
    EXPECT_FALSE(checksum::image_intact(image, kMarker));
  }
}

// A real executable, built and stamped as the program is, then treated as packaging treats it.
class ElfFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("korvanex_elf_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Tests work on this copy, not on the built fixture. The copy fails if the target exists, so
    // TearDown must have removed the directory before the next test.
    fs::copy_file(ELF_FIXTURE, path("original"));
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  int shell(const std::string& command) const {
    // The quotes allow blanks in the directory name. The redirection belongs to the last command
    // of a chain only, while the status is that of the first command to fail, or 0.
    return std::system(("cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }
  checksum::FileCheck::Result check(const std::string& name) const {
    return checksum::check_program_file(path(name)).result;
  }
  // The file offset of a section, from objdump's table.
  std::size_t section_offset(const std::string& name, const std::string& section) const {
    // In the table of objdump -h the second column is the section's name and the sixth its file
    // offset, in hexadecimal without a prefix, hence the base 16 below.
    std::string command =
        "objdump -h '" + path(name) + "' | awk '$2 == \"" + section + "\" { print $6 }'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buf[64] = {};
    std::size_t n = pipe ? std::fread(buf, 1, sizeof buf - 1, pipe) : 0;
    if (pipe) ::pclose(pipe);
    // Zero stands for a section not found or a command that did not run; the caller has to test
    // for it.
    return n ? std::stoul(buf, nullptr, 16) : 0;
  }
  void flip(const std::string& name, std::size_t offset) const {
    std::fstream f(path(name), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char c = 0;
    f.get(c);
    // A stream must be repositioned between reading and writing, and the read has moved on by one
    // byte anyway. The exclusive or with 0x20 changes any value.
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(c ^ 0x20));
  }

  fs::path dir_;
};

TEST_F(ElfFixture, StrippingAndAddingSectionsKeepItIntact) {
  ASSERT_EQ(check("original"), checksum::FileCheck::kIntact);
  // All of these write to out and leave original alone. They move, drop or add what no segment
  // maps and rewrite the header's section table fields, which are the parts the sum leaves out.
  const char* commands[] = {
      "strip -o out original",
      "objcopy --strip-debug original out",
      "strip --remove-section=.comment --remove-section=.note --strip-unneeded -o out original",
      "objcopy --only-keep-debug original out.debug && strip -o out original && "
      "objcopy --add-gnu-debuglink=out.debug out",
      "echo extra >extra && objcopy --add-section .extra=extra original out",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    // Without this the result of the command before could be taken for this one's.
    fs::remove(path("out"));
    ASSERT_EQ(shell(command), 0);
    EXPECT_NE(fs::file_size(path("out")), fs::file_size(path("original")))
        << "the tool changed nothing";
    EXPECT_EQ(check("out"), checksum::FileCheck::kIntact);
  }
}

TEST_F(ElfFixture, OneChangedByteOfCodeOrDataIsCaughtStrippedOrNot) {
  ASSERT_EQ(shell("strip -o stripped original"), 0);
  for (const char* name : {"original", "stripped"}) {
    for (const char* section : {".text", ".rodata", ".dynstr"}) {
      SCOPED_TRACE(std::string(name) + " " + section);
      const std::size_t offset = section_offset(name, section);
      // With offset 0 the flip would hit the ELF magic at byte 1, and the file would fail for a
      // reason that has nothing to do with the section.
      ASSERT_GT(offset, 0u);
      fs::copy_file(path(name), path("altered"), fs::copy_options::overwrite_existing);
      flip("altered", offset + 1);
      EXPECT_EQ(check("altered"), checksum::FileCheck::kAltered);
    }
  }
}

TEST(ProgramFile, TheFileAsExecutedUnlessItIsTheRunningOne) {
  const fs::path dir = fs::temp_directory_path() / ("korvanex_exec_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string self = (dir / "self").string(), link = (dir / "link").string(),
                    other = (dir / "other").string();
  std::ofstream(self) << "self";
  std::ofstream(other) << "other";
  // A hard link is a second name for the same file, so a comparison of path strings would not
  // recognise it as the running one.
  fs::create_hard_link(self, link);
  struct Case {
    const char* executed;
    std::string expected;
  };
  const std::string missing = (dir / "missing").string();
  // A null, empty or missing path falls back to self, and so do self's own name and the link. Only
  // a path to a different existing file is returned as given.
  for (const Case& c :
       {Case{nullptr, self}, Case{"", self}, Case{missing.c_str(), self}, Case{link.c_str(), self},
        Case{self.c_str(), self}, Case{other.c_str(), other}}) {
    SCOPED_TRACE(c.executed ? c.executed : "(none)");
    EXPECT_EQ(program_file(c.executed, self), c.expected);
  }
  fs::remove_all(dir);
  // The test program itself was started directly.
  EXPECT_EQ(running_program_file(), "/proc/self/exe");
}

// The program's own check over a file, through the emulated PC.
class SelfCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::attach(console_);
    dir_ = fs::temp_directory_path() / ("korvanex_selfcheck_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The path outlives the fixture, so it is emptied here; with an empty path self_check does
    // nothing.
    pc::set_program_path("");
    std::filesystem::remove_all(dir_);
  }
  std::string write(const std::string& name, const Bytes& image) {
    std::string path = (dir_ / name).string();
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return path;
  }

  console::HeadlessConsole console_;
  std::filesystem::path dir_;
};

TEST_F(SelfCheck, PassesAStampedFileAndStopsAnAlteredOne) {
  Bytes image = tiny_elf(checksum::stamp_marker());
  ASSERT_TRUE(checksum::stamp_image(image, checksum::stamp_marker()));
  std::string good = write("good", image);
  EXPECT_EQ(checksum::check_program_file(good).result, checksum::FileCheck::kIntact);
  pc::set_program_path(good);
  EXPECT_NO_THROW(self_check());
  EXPECT_EQ(console_.stdout_text(), "");

  // Byte 250 lies in the segment but behind the field, which ends at 224, so the marker is still
  // found and it is the sum that differs.
  image[250] ^= 0x04;
  pc::set_program_path(write("bad", image));
  try {
    self_check();
    ADD_FAILURE() << "an altered file passed";
  } catch (const pc::ProgramExit& e) {
    // The emulated PC throws ProgramExit to end the program, which lets the test see the status
    // and carry on.
    EXPECT_EQ(e.status, 2);
  }
  // The console has collected everything since SetUp; an exact match also shows that the good file
  // added nothing.
  EXPECT_EQ(console_.stdout_text(), "KORVANEX: the program file has been altered; reinstall it.\n");
}

// A file that cannot be read is not called altered: the message names the reason, and the run
// still ends with status 2, since it cannot vouch for itself.
TEST_F(SelfCheck, UnreadableFileSaysWhyAndNoPathIsNoCheck) {
  struct Case {
    std::string path;
    const char* message;
  };
  for (const Case& c :
       {Case{(dir_ / "missing").string(),
             "KORVANEX: the program file cannot be read (No such file or directory), so it cannot "
             "be checked.\n"},
        Case{dir_.string(),
             "KORVANEX: the program file cannot be read (Is a directory), so it cannot be "
             "checked.\n"}}) {
    SCOPED_TRACE(c.path);
    // A new console for each case, so that its text holds this case's message alone.
    console::HeadlessConsole fresh;
    pc::attach(fresh);
    pc::set_program_path(c.path);
    try {
      self_check();
      ADD_FAILURE() << "an unreadable file passed";
    } catch (const pc::ProgramExit& e) {
      EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(fresh.stdout_text(), c.message);
  }
  // An empty path means there is no file to check, which is not a failure: self_check just
  // returns.
  pc::set_program_path("");
  EXPECT_NO_THROW(self_check());
}

}  // namespace
