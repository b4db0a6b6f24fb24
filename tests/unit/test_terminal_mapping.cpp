// The terminal's edge: what the terminal delivers as BIOS codes, PC attributes as terminal colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>

#include "console/terminal_colours.h"
#include "pc/bios_keys.h"
#include "translation/terminal_keys.h"

namespace console {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in PairColours's
// own namespace; the anonymous namespace below would hide it. Hex is sticky on a stream, so the
// final std::dec stops it spilling into the rest of the failure message.
void PrintTo(const PairColours& c, std::ostream* out) {
  *out << std::hex << "fg 0x" << c.fg << " bg 0x" << c.bg << std::dec;
}
}  // namespace console

namespace {

using console::bios_code_for_input;
using console::CellLook;
using console::ColourDepth;
using console::TermInput;
using console::TermKey;
namespace mod = console::term_mod;

// Pads to four digits to suit 16-bit key codes, so an attribute such as 0x07 prints as 0x0007. The
// width applies only to the next item written and must therefore come after the "0x".
std::string hex(unsigned value) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << value;
  return out.str();
}

std::string describe(const TermInput& in) {
  std::ostringstream out;
  // The braces turn the character and the modifiers into plain integers, so the stream prints
  // numbers and not glyphs. std::dec has to come before the function key number, or F10 would read
  // as Fa.
  out << "key " << static_cast<int>(in.key) << " ch U+" << std::hex << unsigned{in.ch} << std::dec
      << " F" << in.number << " mods " << int{in.mods};
  return out.str();
}

TEST(TerminalKeys, OneInput) {
  struct Case {
    TermInput input;
    // Holds nothing when the input must yield no key code at all, which is different from a code
    // of zero.
    std::optional<std::uint16_t> code;
  };
  // The high byte is the scan code and the low byte the character: 0x1E61 is 'a' (0x61) on scan
  // code 0x1E. U+00E9 has scan code 0 and its code page 437 byte, 0x82; the euro sign is not in
  // that page, so it gives nothing. Where modifiers are combined, Ctrl wins over Shift, and Alt
  // over Ctrl.
  const Case cases[] = {
      {TermInput::named(TermKey::kHome), bios::kHome},
      {TermInput::named(TermKey::kEnd), bios::kEnd},
      {TermInput::named(TermKey::kPgUp), bios::kPgUp},
      {TermInput::named(TermKey::kPgDn), bios::kPgDn},
      {TermInput::named(TermKey::kUp), bios::kUp},
      {TermInput::named(TermKey::kDown), bios::kDown},
      {TermInput::named(TermKey::kLeft), bios::kLeft},
      {TermInput::named(TermKey::kRight), bios::kRight},
      {TermInput::named(TermKey::kInsert), bios::kInsert},
      {TermInput::named(TermKey::kDelete), bios::kDelete},
      {TermInput::named(TermKey::kBackTab), bios::kShiftTab},
      {TermInput::named(TermKey::kBackspace), bios::kBackspace},
      {TermInput::named(TermKey::kEnter), bios::kEnter},
      {TermInput::function(1), bios::kF1},
      {TermInput::function(3), bios::kF3},
      {TermInput::function(7), bios::kF7},
      {TermInput::function(10), bios::kF10},
      {TermInput::function(11), 0x8500},
      {TermInput::function(12), 0x8600},
      {TermInput::function(13), std::nullopt},
      // Modifiers: Shift leaves the cursor keys alone, Ctrl and Alt have codes of their own.
      {TermInput::named(TermKey::kLeft, mod::kCtrl), bios::kCtrlLeft},
      {TermInput::named(TermKey::kRight, mod::kCtrl), bios::kCtrlRight},
      {TermInput::named(TermKey::kRight, mod::kCtrl | mod::kShift), bios::kCtrlRight},
      {TermInput::named(TermKey::kHome, mod::kShift), bios::kHome},
      {TermInput::named(TermKey::kHome, mod::kCtrl), 0x7700},
      {TermInput::named(TermKey::kPgDn, mod::kCtrl), 0x7600},
      {TermInput::named(TermKey::kLeft, mod::kAlt), 0x9B00},
      {TermInput::named(TermKey::kEnd, mod::kAlt | mod::kCtrl), 0x9F00},
      {TermInput::function(1, mod::kShift), 0x5400},
      {TermInput::function(10, mod::kCtrl), 0x6700},
      {TermInput::function(2, mod::kAlt), 0x6900},
      // Characters, through the key map.
      {TermInput::character(U'a'), 0x1E61},
      {TermInput::character(U'\r'), bios::kEnter},
      {TermInput::character(U'\n'), bios::kEnter},
      {TermInput::character(U'\t'), bios::kTab},
      {TermInput::character(U'\x7F'), bios::kBackspace},
      {TermInput::character(U'\x1B'), bios::kEsc},
      {TermInput::character(U'\u00E9'), 0x0082},
      {TermInput::character(U'\u20AC'), std::nullopt},
      {TermInput{}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto code = bios_code_for_input(c.input);
    // Ends the test on a mismatch, so the expected code is dereferenced below only when it exists.
    ASSERT_EQ(code.has_value(), c.code.has_value()) << describe(c.input);
    if (code) {
      EXPECT_EQ(hex(*code), hex(*c.code)) << describe(c.input);
    }
  }
}

// The PC keeps blue in bit 0 and red in bit 2, ANSI the other way round, so those bits swap while
// green and the bright bit stay: 1 becomes 4, 3 becomes 6, 9 becomes 12.
TEST(TerminalColours, PcColoursInAnsiOrder) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(console::ansi_colour(pc), expected[pc]) << pc;
}

// What a terminal is sent for the quote window's frame (yellow on blue, 0x1E) and for the PC's
// normal light grey on black, by what its terminfo entry says.
TEST(TerminalColours, EachKindOfTerminalGetsThePalettesColours) {
  struct Case {
    const char* terminal;
    int colours, pairs;
    bool rgb;
    ColourDepth depth;
    console::PairColours frame;
    bool frame_bold;
    console::PairColours normal;
  };
  // Attribute 0x1E is foreground 14 on background 1. With sixteen colours that is ANSI 11 on 4;
  // with eight, 14 folds to 6, which is ANSI 3, and bold supplies the brightness. Sixteen
  // foregrounds on eight backgrounds make 128 combinations, so a terminal with 64 pairs falls back
  // to eight colours. Either the RGB flag or more than 256 colours selects direct colour.
  const Case cases[] = {
      {"xterm", 8, 64, false, ColourDepth::kEight, {3, 4}, true, {7, 0}},
      {"16 colours", 16, 256, false, ColourDepth::kSixteen, {11, 4}, false, {7, 0}},
      {"16 colours, 64 pairs", 16, 64, false, ColourDepth::kEight, {3, 4}, true, {7, 0}},
      {"xterm-256color", 256, 65536, false, ColourDepth::kSixteen, {11, 4}, false, {7, 0}},
      {"xterm-direct",
       0x1000000,
       65536,
       true,
       ColourDepth::kDirect,
       {0xFFFF55, 0x0000AA},
       false,
       {0xAAAAAA, 0}},
      {"more than 256, no RGB flag",
       0x1000000,
       65536,
       false,
       ColourDepth::kDirect,
       {0xFFFF55, 0x0000AA},
       false,
       {0xAAAAAA, 0}},
      {"RGB flag, 256 colours",
       256,
       65536,
       true,
       ColourDepth::kDirect,
       {0xFFFF55, 0x0000AA},
       false,
       {0xAAAAAA, 0}},
      {"7 colours", 7, 64, false, ColourDepth::kMono, {7, 0}, false, {7, 0}},
      {"8 colours, 63 pairs", 8, 63, false, ColourDepth::kMono, {7, 0}, false, {7, 0}},
      {"none", -1, -1, false, ColourDepth::kMono, {7, 0}, false, {7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    const ColourDepth depth = console::depth_for(c.colours, c.pairs, c.rgb);
    ASSERT_EQ(depth, c.depth);
    // Monochrome looks use no colour pairs, so the frame and normal values in those rows are only
    // fillers.
    if (depth == ColourDepth::kMono) continue;
    const CellLook frame = console::look_for(0x1E, depth);
    EXPECT_EQ(console::pair_colours(frame.pair, depth), c.frame);
    EXPECT_EQ(frame.bold, c.frame_bold);
    EXPECT_EQ(console::look_for(0x07, depth).pair, 0);
    EXPECT_EQ(console::default_colours(depth), c.normal);
  }
}

// Every attribute gets a pair that the terminal has, holding exactly its colours.
TEST(TerminalColours, EveryAttributeHasAPairOfItsColours) {
  for (ColourDepth depth : {ColourDepth::kSixteen, ColourDepth::kEight, ColourDepth::kDirect}) {
    const bool sixteen = depth != ColourDepth::kEight;
    // Picks a function, so both must have the same signature. Expected colours come from the
    // library's own conversions: this test proves the pairing, not the palette values.
    const auto colour = depth == ColourDepth::kDirect ? console::vga_rgb : console::ansi_colour;
    for (int attr = 0; attr < 256; ++attr) {
      SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(depth) << ", attribute "
                                      << hex(static_cast<unsigned>(attr)));
      const CellLook look = console::look_for(static_cast<std::uint8_t>(attr), depth);
      // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 is blink: 0x9E is 14 on 1,
      // blinking.
      const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
      ASSERT_GE(look.pair, 0);
      // Stops before an out-of-range pair number reaches pair_colours.
      ASSERT_LT(look.pair, console::pair_count(depth));
      const console::PairColours colours = console::pair_colours(look.pair, depth);
      EXPECT_EQ(colours.fg, colour(sixteen ? fg : fg & 7));
      EXPECT_EQ(colours.bg, colour(bg));
      // Only the eight-colour depth needs bold to tell foreground 14 from 6; the others have a
      // separate bright colour.
      EXPECT_EQ(look.bold, !sixteen && fg >= 8);
      EXPECT_EQ(look.blink, (attr & 0x80) != 0);
      EXPECT_FALSE(look.reverse || look.underline || look.invisible);
    }
    // Pair 0 is the one curses defines itself: light grey on black.
    EXPECT_EQ(console::look_for(0x07, depth).pair, 0);
  }
  EXPECT_LE(console::pair_count(ColourDepth::kEight), 64) << "8-colour terminals have 64 pairs";
}

TEST(TerminalColours, MonochromeRendering) {
  struct Case {
    std::uint8_t attr;
    CellLook look;
  };
  auto look = [](bool bold, bool blink, bool reverse, bool underline, bool invisible) {
    return CellLook{0, bold, blink, reverse, underline, invisible};
  };
  const CellLook normal = look(false, false, false, false, false);
  // Background 7 gives reverse whatever these foregrounds are, as 0x74 shows; background 1 is
  // ignored. Foreground 1 underlines on black only, so 0x01 is underlined and 0x11 is normal.
  // Black on black is invisible and drops the bright and blink bits, as in 0x08 and 0x80.
  const Case cases[] = {
      {0x07, normal},
      {0x17, normal},
      {0x0F, look(true, false, false, false, false)},
      {0x01, look(false, false, false, true, false)},
      {0x09, look(true, false, false, true, false)},
      {0x11, normal},
      {0x70, look(false, false, true, false, false)},
      {0x78, look(true, false, true, false, false)},
      {0x74, look(false, false, true, false, false)},
      {0xF0, look(false, true, true, false, false)},
      {0x87, look(false, true, false, false, false)},
      {0x00, look(false, false, false, false, true)},
      {0x08, look(false, false, false, false, true)},
      {0x80, look(false, false, false, false, true)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console::look_for(c.attr, ColourDepth::kMono), c.look) << hex(c.attr);
}

}  // namespace
