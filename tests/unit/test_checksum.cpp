// The self-check's checksum and stamp field: CRC-32, finding the one field, stamping and checking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "console/headless_console.h"
#include "hw/checksum.h"
#include "pc/pc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kMarker = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A small image: filler, the field (marker, zero CRC, spare) at `at`, more filler.
Bytes image_with_field(const Bytes& marker, std::size_t at = 100, std::size_t size = 300) {
  Bytes image(size);
  std::iota(image.begin(), image.end(), std::uint8_t{7});
  std::copy(marker.begin(), marker.end(), image.begin() + at);
  std::size_t rest = std::min<std::size_t>(8, size - at - checksum::kMarkerSize);
  std::fill_n(image.begin() + at + checksum::kMarkerSize, rest, 0);
  return image;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(checksum::crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(checksum::crc32({}), 0u);
  EXPECT_EQ(checksum::crc32(bytes_of("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  // Continuing from a previous value is the same as one pass.
  Bytes all = bytes_of("123456789");
  EXPECT_EQ(checksum::crc32(std::span(all).subspan(4), checksum::crc32(std::span(all).first(4))),
            0xCBF43926u);
}

TEST(Checksum, TreatsTheCrcBytesAsZero) {
  Bytes image = image_with_field(kMarker);
  std::size_t crc_offset = 100 + checksum::kMarkerSize;
  std::uint32_t expected = checksum::crc32(image);
  std::fill_n(image.begin() + crc_offset, 4, 0xAA);
  EXPECT_EQ(checksum::image_checksum(image, crc_offset), expected);
}

TEST(Stamp, FindsExactlyOneField) {
  EXPECT_EQ(checksum::find_stamp(image_with_field(kMarker, 100), kMarker), 100u);
  EXPECT_EQ(checksum::find_stamp(image_with_field(kMarker, 0), kMarker), 0u);

  Bytes none(300, 0x55);
  EXPECT_FALSE(checksum::find_stamp(none, kMarker));

  Bytes two = image_with_field(kMarker, 40);
  std::copy(kMarker.begin(), kMarker.end(), two.begin() + 200);
  EXPECT_FALSE(checksum::find_stamp(two, kMarker));

  // A marker too close to the end to hold the whole field.
  Bytes cut = image_with_field(kMarker, 100, 120);
  EXPECT_FALSE(checksum::find_stamp(cut, kMarker));
}

TEST(Stamp, StampedImageIsIntactAndEveryChangedByteIsCaught) {
  const Bytes blank = image_with_field(kMarker);
  EXPECT_FALSE(checksum::image_intact(blank, kMarker)) << "an unstamped image passed";

  Bytes stamped = blank;
  ASSERT_TRUE(checksum::stamp_image(stamped, kMarker));
  EXPECT_TRUE(checksum::image_intact(stamped, kMarker));
  // Stamping again changes nothing.
  Bytes again = stamped;
  ASSERT_TRUE(checksum::stamp_image(again, kMarker));
  EXPECT_EQ(again, stamped);

  // Any byte, the marker, the CRC and the spare bytes included.
  for (std::size_t i = 0; i < stamped.size(); ++i) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes altered = stamped;
      altered[i] ^= flip;
      EXPECT_FALSE(checksum::image_intact(altered, kMarker))
          << "byte " << i << " xor " << int{flip} << " went unnoticed";
    }
  }
}

TEST(Stamp, RefusesImagesWithoutOneField) {
  Bytes none(300, 0x55);
  EXPECT_FALSE(checksum::stamp_image(none, kMarker));
  EXPECT_FALSE(checksum::image_intact(none, kMarker));

  Bytes two = image_with_field(kMarker, 40);
  std::copy(kMarker.begin(), kMarker.end(), two.begin() + 200);
  EXPECT_FALSE(checksum::stamp_image(two, kMarker));
}

TEST(Stamp, MarkerComesFromTheField) {
  Bytes marker = checksum::stamp_marker();
  ASSERT_EQ(marker.size(), checksum::kMarkerSize);
  for (std::size_t i = 0; i < marker.size(); ++i) EXPECT_EQ(marker[i], checksum::korvanex_stamp[i]);
  for (std::size_t i = checksum::kMarkerSize; i < checksum::kFieldSize; ++i)
    EXPECT_EQ(checksum::korvanex_stamp[i], 0) << "field byte " << i;
}

// The program's own check over a file, through the emulated PC.
class SelfCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::attach(console_);
    dir_ = std::filesystem::temp_directory_path() /
           ("korvanex_selfcheck_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    pc::set_program_path("");
    std::filesystem::remove_all(dir_);
  }
  std::string write(const std::string& name, const Bytes& image) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return path;
  }

  console::HeadlessConsole console_;
  std::filesystem::path dir_;
};

TEST_F(SelfCheck, PassesAStampedFileAndStopsAnAlteredOne) {
  Bytes image = image_with_field(checksum::stamp_marker());
  ASSERT_TRUE(checksum::stamp_image(image, checksum::stamp_marker()));
  std::string good = write("good", image);
  EXPECT_EQ(checksum::check_program_file(good).result, checksum::FileCheck::kIntact);
  pc::set_program_path(good);
  EXPECT_NO_THROW(self_check());
  EXPECT_EQ(console_.stdout_text(), "");

  image[250] ^= 0x04;
  pc::set_program_path(write("bad", image));
  try {
    self_check();
    ADD_FAILURE() << "an altered file passed";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
  }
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
  pc::set_program_path("");
  EXPECT_NO_THROW(self_check());
}

}  // namespace
