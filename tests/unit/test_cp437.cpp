// Code page 437 and Unicode: every byte shows as the PC shows it, and typed glyphs come back.
#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>

#include "translation/cp437.h"

namespace {

using console::cp437_to_unicode;
using console::unicode_to_cp437;

// These are hand-picked bytes: control codes that show as pictures, plain ASCII, accented letters
// and the line and block characters that draw windows.
TEST(Cp437, KeyGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
      {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'},
      {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'},
      {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xBC, U'\u255D'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'},
      {0xCA, U'\u2569'}, {0xCB, U'\u2566'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
      {0xDD, U'\u258C'}, {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  // The byte goes into the message as an int because a uint8_t would be streamed as a character,
  // not a number.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(c.byte)),
              static_cast<std::uint32_t>(c.glyph))
        << "byte 0x" << std::hex << int{c.byte};
}

// The upper half against the C library's own code page 437 converter, where it has one.
TEST(Cp437, UpperHalfMatchesTheSystemsTable) {
  // UTF-32LE fixes the byte order, so the bytes can be put together below in the same way on any
  // host.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter here";
  for (int b = 0x80; b <= 0xFF; ++b) {
    // iconv moves both pointers and lowers both counts as it works, so they are set afresh for
    // each byte.
    char in = static_cast<char>(b);
    char out[4] = {};
    char* inp = &in;
    char* outp = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &in_left, &outp, &out_left), static_cast<std::size_t>(-1)) << b;
    // The lowest byte comes first: 0xDB converts to 88 25 00 00, which gives 0x2588. Each char is
    // made unsigned before the shift so that 0x88 does not spread its sign bit. The fourth byte is
    // left out because no code point goes past 0x10FFFF.
    const std::uint32_t expected = static_cast<unsigned char>(out[0]) |
                                   static_cast<unsigned char>(out[1]) << 8 |
                                   static_cast<unsigned char>(out[2]) << 16;
    EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(static_cast<std::uint8_t>(b))), expected)
        << "byte 0x" << std::hex << b;
  }
  iconv_close(cd);
}

TEST(Cp437, EveryGlyphComesBackAsItsByte) {
  // Byte 0 shares the space's blank; every other byte has a glyph of its own.
  EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(0)), std::uint8_t{0x20});
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte)), byte) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, PlainAsciiIsItselfAndOtherTextHasNoByte) {
  // The loop stops before 0x7F, whose byte shows as U+2302 and not as itself.
  for (char32_t c = 0x20; c < 0x7F; ++c)
    EXPECT_EQ(unicode_to_cp437(c), static_cast<std::uint8_t>(c)) << static_cast<int>(c);
  for (char32_t c : {U'\u20AC' /* € */, U'\u2603' /* ☃ */, U'\U0001F600', U'\u0100', U'\u00A4'})
    EXPECT_EQ(unicode_to_cp437(c), std::nullopt) << "U+" << std::hex << static_cast<int>(c);
  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), std::uint8_t{0xE1}) << "beta is typed as the sharp s";
}

// A glyph two columns wide, or none, would shift the rest of its row on the terminal.
TEST(Cp437, EveryGlyphIsOneColumnWide) {
  // The name is copied because a later setlocale call may overwrite the string returned here.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // Byte 0 passes because it maps to a space; wcwidth of a null character would be 0.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)))), 1)
        << "byte 0x" << std::hex << b;
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
