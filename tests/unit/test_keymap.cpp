// Typed characters to BIOS keyboard codes, and the Alt codes of keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>

#include "pc/bios_keys.h"
#include "translation/keymap.h"

namespace {

using console::alt_code_for;
using console::bios_code_for_byte;
using console::bios_code_for_char;

// Both sides of a comparison are turned into text of the same width, so a failure shows 0x0231 and
// not 561.
std::string hex(unsigned value) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << value;
  return out.str();
}

TEST(KeyMap, BytesAsAUsKeyboardTypesThem) {
  struct Case {
    std::uint8_t byte;
    std::uint16_t code;
  };
  // Shift changes only the low byte: 'a' is 0x1E61 and 'A' 0x1E41. Some bytes share a key: 13 and
  // 10 are both Enter (0x1C0D), 8 and 127 both Backspace (0x0E08). Control bytes carry the scan
  // code of the key that types them with Ctrl, as 28 does with that of the backslash (0x2B). From
  // 0x80 up no key types the byte, so its scan code is 0.
  const Case cases[] = {
      {'a', 0x1E61},  {'A', 0x1E41},  {'z', 0x2C7A}, {'M', 0x324D},  {'q', 0x1071},  {'1', 0x0231},
      {'!', 0x0221},  {'2', 0x0332},  {'@', 0x0340}, {'6', 0x0736},  {'^', 0x075E},  {'0', 0x0B30},
      {')', 0x0B29},  {'-', 0x0C2D},  {'_', 0x0C5F}, {'=', 0x0D3D},  {'+', 0x0D2B},  {'[', 0x1A5B},
      {'{', 0x1A7B},  {']', 0x1B5D},  {'}', 0x1B7D}, {';', 0x273B},  {':', 0x273A},  {'\'', 0x2827},
      {'"', 0x2822},  {'`', 0x2960},  {'~', 0x297E}, {'\\', 0x2B5C}, {'|', 0x2B7C},  {',', 0x332C},
      {'<', 0x333C},  {'.', 0x342E},  {'>', 0x343E}, {'/', 0x352F},  {'?', 0x353F},  {' ', 0x3920},
      {13, 0x1C0D},   {10, 0x1C0D},   {9, 0x0F09},   {8, 0x0E08},    {127, 0x0E08},  {27, 0x011B},
      {1, 0x1E01},    {7, 0x2207},    {11, 0x250B},  {17, 0x1011},   {26, 0x2C1A},   {0, 0x0300},
      {28, 0x2B1C},   {29, 0x1B1D},   {30, 0x071E},  {31, 0x0C1F},   {0x80, 0x0080}, {0x82, 0x0082},
      {0xCD, 0x00CD}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex(bios_code_for_byte(c.byte)), hex(c.code)) << "byte " << int{c.byte};
}

TEST(KeyMap, EveryPrintableCharacterHasItsKeysScanCode) {
  // The low byte has to be the character itself and the scan code must not be 0, which is what
  // marks a byte that no key types.
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    const std::uint16_t code = bios_code_for_byte(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(code & 0xFF, ch) << static_cast<char>(ch);
    EXPECT_NE(code >> 8, 0) << static_cast<char>(ch);
    if (ch >= 'a' && ch <= 'z') {
      // Capitals lie 32 below the small letters: 'a' is 97 and 'A' 65, and both must give scan
      // code 0x1E.
      EXPECT_EQ(code >> 8, bios_code_for_byte(static_cast<std::uint8_t>(ch - 32)) >> 8)
          << "shifted " << static_cast<char>(ch);
      // Ctrl+H, I, J and M are the Backspace, Tab and Enter keys.
      if (ch != 'h' && ch != 'i' && ch != 'j' && ch != 'm') {
        // Control codes lie 96 below the small letters: 'a' gives 1, which is 0x1E01 with the scan
        // code of A. For 'm' it would give 13, which is Enter with 0x1C, while M itself has 0x32.
        EXPECT_EQ(code >> 8, bios_code_for_byte(static_cast<std::uint8_t>(ch - 96)) >> 8)
            << "Ctrl+" << static_cast<char>(ch);
      }
    }
  }
}

TEST(KeyMap, UnicodeCharactersAsTheirCodePageByte) {
  struct Case {
    char32_t ch;
    // Empty means that the code page has no such character and nothing can be typed for it.
    std::optional<std::uint16_t> code;
  };
  // The no-break space keeps its own byte 0xFF here. The input decoder's tests expect a plain
  // Space for the same character, so that replacement has to happen outside this function.
  const Case cases[] = {
      {U'a', 0x1E61},
      {U'\r', bios::kEnter},
      {U'\x7F', bios::kBackspace},
      {U'\u00E9', 0x0082},  // é
      {U'\u2591', 0x00B0},  // ░
      {U'\u263A', 0x0001},  // ☺, the glyph of byte 1
      {U'\u00A0', 0x00FF},  // no-break space
      {U'\u20AC', std::nullopt},
      {U'\U0001F600', std::nullopt},
      {U'\u4E2D', std::nullopt},
  };
  for (const Case& c : cases) {
    auto code = bios_code_for_char(c.ch);
    EXPECT_EQ(code.has_value(), c.code.has_value()) << "U+" << std::hex << unsigned{c.ch};
    // Both are looked into only when both hold a code; a mismatch in presence has already been
    // reported above.
    if (code && c.code) {
      EXPECT_EQ(hex(*code), hex(*c.code)) << "U+" << std::hex << unsigned{c.ch};
    }
  }
}

TEST(KeyMap, AltCodes) {
  struct Case {
    std::uint16_t key, alt;
  };
  // A letter keeps its scan code and loses its character: 0x1E61 gives 0x1E00, and so does 0x1E00
  // itself. The digit row moves up by 0x76: '1' with scan code 0x02 gives 0x78, '=' with 0x0D
  // gives 0x83. Ctrl makes no difference to the left and right arrows. 0x0082 has no scan code to
  // build on and gives 0xFF00.
  const Case cases[] = {
      {0x1E61, 0x1E00},           {0x1E41, 0x1E00},        {0x2D78, 0x2D00},
      {0x1E01, 0x1E00},           {0x0231, 0x7800},        {0x0221, 0x7800},
      {0x0A39, 0x8000},           {0x0B30, 0x8100},        {0x0C2D, 0x8200},
      {0x0D3D, 0x8300},           {0x0300, 0x7900},        {bios::kTab, 0xA500},
      {bios::kShiftTab, 0xA500},  {bios::kEsc, 0x0100},    {bios::kEnter, 0x1C00},
      {bios::kBackspace, 0x0E00}, {bios::kSpace, 0x3900},  {bios::kHome, 0x9700},
      {bios::kUp, 0x9800},        {bios::kPgUp, 0x9900},   {bios::kLeft, 0x9B00},
      {bios::kRight, 0x9D00},     {bios::kEnd, 0x9F00},    {bios::kDown, 0xA000},
      {bios::kPgDn, 0xA100},      {bios::kInsert, 0xA200}, {bios::kDelete, 0xA300},
      {bios::kF1, 0x6800},        {bios::kF10, 0x7100},    {bios::kCtrlLeft, 0x9B00},
      {bios::kCtrlRight, 0x9D00}, {0x1E00, 0x1E00},        {0x0082, 0xFF00},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(alt_code_for(c.key)), hex(c.alt)) << hex(c.key);
}

// The screens act on these codes; an Alt code must never be taken for one of them.
TEST(KeyMap, NoAltCodeIsAKeyTheScreensActOn) {
  std::vector<std::uint16_t> keys = {
      bios::kEsc,      bios::kEnter,     bios::kBackspace, bios::kTab,    bios::kShiftTab,
      bios::kHome,     bios::kEnd,       bios::kPgUp,      bios::kPgDn,   bios::kUp,
      bios::kDown,     bios::kLeft,      bios::kRight,     bios::kInsert, bios::kDelete,
      bios::kCtrlLeft, bios::kCtrlRight, bios::kSpace};
  for (int n = 1; n <= 10; ++n) keys.push_back(bios::function_key(n));
  // The bytes are added to this copy only. `keys` must stay the list of codes acted on, or the
  // last check would compare against typed characters as well.
  std::vector<std::uint16_t> all = keys;
  for (int b = 0; b < 256; ++b) all.push_back(bios_code_for_byte(static_cast<std::uint8_t>(b)));
  for (std::uint16_t key : all) {
    const std::uint16_t alt = alt_code_for(key);
    EXPECT_EQ(alt & 0xFF, 0) << hex(key) << " -> " << hex(alt);
    EXPECT_NE(alt, 0) << hex(key);
    // The zero low byte is not enough to tell an Alt code apart, since a function key has one too:
    // F5 is 0x3F00. Hence the comparison with each key in turn.
    for (std::uint16_t acted_on : keys) EXPECT_NE(alt, acted_on) << hex(key);
  }
}

// The console types a letter and the screens read it back from the one scan table: every letter
// key, either case and with Alt, gives its letter again, and no other byte gives one.
TEST(KeyMap, LettersAndAltLettersReadBack) {
  for (int l = 0; l < 26; ++l) {
    const auto lower = static_cast<std::uint8_t>('a' + l),
               upper = static_cast<std::uint8_t>('A' + l);
    EXPECT_EQ(bios::letter_of(bios_code_for_byte(lower)), l);
    EXPECT_EQ(bios::letter_of(bios_code_for_byte(upper)), l);
    EXPECT_EQ(bios::alt_letter_of(alt_code_for(bios_code_for_byte(lower))), l);
    EXPECT_EQ(bios::alt_letter_of(alt_code_for(bios_code_for_byte(upper))), l);
    // Without Alt the scan code is the same but the low byte still holds the character, and that
    // must keep it from being read as an Alt letter.
    EXPECT_EQ(bios::alt_letter_of(bios_code_for_byte(lower)), -1);
  }
  for (int b = 0; b < 256; ++b) {
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) continue;
    const std::uint16_t key = bios_code_for_byte(static_cast<std::uint8_t>(b));
    // Ctrl+A is 0x1E01, with the scan code of A, so the scan code alone cannot decide; the low
    // byte has to be looked at too.
    EXPECT_EQ(bios::letter_of(key), -1) << hex(key);
    // Ctrl with a letter carries the letter's scan code, so with Alt it is that Alt letter.
    if (b < 1 || b > 26) {
      EXPECT_EQ(bios::alt_letter_of(alt_code_for(key)), -1) << hex(key);
    }
  }
}

}  // namespace
