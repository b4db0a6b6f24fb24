// PC text attributes as a terminal shows them: colour pair numbers and video attributes.
// Pure, so tests can check the mapping; the curses side only applies it.
#pragma once

#include <cstdint>

namespace console {

// What the terminal can show: 24-bit colour values (the VGA palette sent as such), 16 palette
// colours, 8 colours (bright foreground as bold), or none.
enum class ColourDepth : std::uint8_t { kMono, kEight, kSixteen, kDirect };

// The depth a terminal with this many colours and colour pairs gets; `rgb` is terminfo's RGB
// flag. A direct-colour terminal takes a colour number past 7 as a 24-bit value, not an index.
ColourDepth depth_for(int colours, int pairs, bool rgb = false);

// The 24-bit value (0xRRGGBB) of a PC colour 0 to 15 in the VGA text palette.
int vga_rgb(int pc_colour);

// The terminal (ANSI) colour number of a PC colour 0 to 15: the PC counts blue, green, cyan,
// red, magenta, brown, where ANSI counts red, green, yellow, blue, magenta, cyan.
int ansi_colour(int pc_colour);

struct CellLook {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // shown as a blank cell
  bool operator==(const CellLook&) const = default;
};

// How a cell with this attribute looks. kMono renders as a monochrome display does: normal,
// bright (bold), underline, reverse, invisible.
CellLook look_for(std::uint8_t attr, ColourDepth depth);

// Colour pairs 1 to pair_count(depth) - 1 must be defined as pair_colours() says; pair 0 is
// light grey on black, the terminal's default colours (default_colours()).
int pair_count(ColourDepth depth);
struct PairColours {
  int fg = 7;
  int bg = 0;
  bool operator==(const PairColours&) const = default;
};
PairColours pair_colours(int pair, ColourDepth depth);
PairColours default_colours(ColourDepth depth);

}  // namespace console
