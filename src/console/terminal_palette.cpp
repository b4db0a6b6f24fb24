// The user's palette, left as it is.
#include <curses.h>

#include "console/terminal_impl.h"

namespace console {

// ncurses sends terminfo's `oc` (OSC 104 on xterm and its kin, OSC R on the Linux console)
// whenever it enters program mode with colours started, which resets every colour of the
// palette, a theme's too, for good. The program never changes a palette colour, so there is
// nothing to reset: the string is blanked where ncurses keeps it, in the terminal it set up (the
// pointer ncurses itself reads). `op`, the reset of the colour pair, stays.
void keep_palette() {
  char* reset = tigetstr("oc");
  if (reset != nullptr && reset != reinterpret_cast<char*>(-1)) reset[0] = '\0';
}

}  // namespace console
