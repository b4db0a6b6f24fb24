/*
 * Turns a PC attribute byte into a pair number and video flags, and a pair number back into the
 * colours it must be defined with. Both directions must use the same foreground count for a depth,
 * 8 or 16, or cells would show in the wrong colours. The depth chosen first decides that count and
 * how many pairs are needed.
 */
#include "console/terminal_colours.h"

#include "translation/vga_palette.h"

namespace console {

namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kPaletteColours = 256;  // more than this is a direct-colour terminal

// Pair numbers put light grey on black (the PC's normal attribute) at pair 0, which curses
// defines itself, so that 8-colour terminals with only 64 pairs have room for every other one.
constexpr int pair_number(int fg, int bg, int fg_colours) { return bg * fg_colours + (fg ^ 7); }

CellLook mono_look(std::uint8_t attr) {
  CellLook look;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  look.bold = (attr & 0x08) != 0;
  if (bg == 7) {
    look.reverse = true;
  } else if (fg == 0) {
    // Starting afresh drops bold and blink: 0x08 is blank although its bright bit is set.
    look = CellLook{};
    look.invisible = true;
  } else if (fg == 1 && bg == 0) {
    look.underline = true;
  }
  return look;
}

}  // namespace

ColourDepth depth_for(int colours, int pairs, bool rgb) {
  // Both 16-colour depths need 128 pairs, so a terminal with only 64 falls through to kEight
  // however many colours it has.
  if ((rgb || colours > kPaletteColours) && colours >= 16 &&
      pairs >= pair_count(ColourDepth::kDirect))
    return ColourDepth::kDirect;
  if (colours >= 16 && pairs >= pair_count(ColourDepth::kSixteen)) return ColourDepth::kSixteen;
  if (colours >= 8 && pairs >= pair_count(ColourDepth::kEight)) return ColourDepth::kEight;
  return ColourDepth::kMono;
}

// The bright bit keeps its place: 9 becomes 4 + 8 = 12.
int ansi_colour(int pc_colour) { return kPcToAnsi[pc_colour & 7] + (pc_colour & 8); }

int vga_rgb(int pc_colour) { return kVgaPalette[pc_colour & 15]; }

CellLook look_for(std::uint8_t attr, ColourDepth depth) {
  if (depth == ColourDepth::kMono) return mono_look(attr);
  CellLook look;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (depth == ColourDepth::kSixteen || depth == ColourDepth::kDirect) {
    // For example, 0x1E has foreground 14 on background 1: 1 * 16 + (14 ^ 7) = 25.
    look.pair = pair_number(fg, bg, 16);
  } else {
    look.pair = pair_number(fg & 7, bg, 8);
    look.bold = (fg & 8) != 0;
  }
  return look;
}

int pair_count(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
    case ColourDepth::kDirect:
      return 8 * 16;
    case ColourDepth::kEight:
      return 8 * 8;
    default:
      return 1;
  }
}

PairColours pair_colours(int pair, ColourDepth depth) {
  if (depth == ColourDepth::kMono) return {};
  const int fg_colours = depth == ColourDepth::kEight ? 8 : 16;
  // XOR with 7 undoes itself: pair 25 of 16 foregrounds gives 9 ^ 7 = 14, on background 1.
  const int fg = (pair % fg_colours) ^ 7;
  const int bg = pair / fg_colours;
  if (depth == ColourDepth::kDirect) return {vga_rgb(fg), vga_rgb(bg)};
  return {ansi_colour(fg), ansi_colour(bg)};
}

PairColours default_colours(ColourDepth depth) { return pair_colours(0, depth); }

}  // namespace console
