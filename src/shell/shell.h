// The program shell: start-up, the command line, the main cycle and shut-down; the opening
// splash and its pop-up boxes.
#pragma once

#include <optional>
#include <string>

#include "kit/kit.h"

// The program's main procedure. It never returns: every end of the run is pc::dos_exit.
[[noreturn]] void korvanex_main(int argc, char* argv[]);

// --- Options of the Unix kind ----------------------------------------------------------------

// How an option ends the run before the program starts.
struct OptionOutcome {
  int status;
  std::string out;  // for standard output
  std::string err;  // for standard error
};
// --help and -h, --version and -V, --list; any other argument that begins with "--" is refused,
// except --from-menu. The first such argument decides; nothing when there is none, and the
// program starts. The listing aligns its columns when standard output is a terminal.
std::optional<OptionOutcome> unix_options(int argc, char* const argv[], bool to_terminal);

// Whether --from-menu is among the arguments: the desktop entry started the program.
bool started_from_menu(int argc, char* const argv[]);

// The directory a start from the desktop menu works in: $XDG_DATA_HOME/korvanex (an absolute
// XDG_DATA_HOME, else ~/.local/share). Made if missing and entered; false, and the current
// directory kept, when that fails.
std::string menu_work_directory();
bool enter_menu_work_directory();

// --- Pop-up text boxes and the opening splash ------------------------------------------------

// One line of a box: text at interior row r, column c. r 99 ends the list; rv is not read.
struct mitem {
  int r;
  int c;
  char t[80];
  int rv;
};

// A box's table. Only scrn is read by qpopup; the other fields ride along.
struct pmenu {
  WINDOWPTR wpsave;
  int winopn;
  int lndx;
  int fm;
  int lm;
  mitem scrn[25];
};

// Opens a window with the first seven arguments as wn_open takes them and writes the lines of
// the table in it, up to the end marker. Null when the window cannot open.
WINDOWPTR qpopup(int page, int row, int col, int width, int height, int atrib, int batrib,
                 const pmenu* mx);

// The opening splash shown before the help screen: two sliding boxes and two pauses.
void opening_splash();
