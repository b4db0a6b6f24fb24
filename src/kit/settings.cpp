// Kit settings and the monochrome attribute table.
#include "kit/state.h"

int wn_dmaflg = 0;
char wn_sbit = 8;  // whole rows during the vertical retrace, until the program says otherwise
unsigned wns_mtflg = 0;

// Retrace timing and screen-memory access do not exist here: the mode is accepted and has no
// effect.
int wn_dmode(int /*mode*/) { return 0; }

namespace kit {

// A monochrome display knows normal, bright and reverse: a light grey background reads as
// reverse video, a bright foreground as bright, everything else as normal. Blink is kept.
int mono_attribute(int atrib) {
  constexpr int kBlink = 0x80;
  constexpr int kReverse = 0x70, kBright = 0x0F, kNormal = 0x07;
  int background = (atrib >> 4) & 0x07;
  int foreground = atrib & 0x0F;
  int mono = background == 7 ? kReverse : (foreground & 0x08) ? kBright : kNormal;
  return mono | (atrib & kBlink);
}

namespace detail {
int shown_attribute(int atrib) { return wns_mtflg == 7 ? mono_attribute(atrib) : atrib & 0xFF; }

void reset_settings() {
  wn_dmaflg = 0;
  wn_sbit = 8;
  wns_mtflg = 0;
}
}  // namespace detail

}  // namespace kit
