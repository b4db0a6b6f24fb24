// The window kit: overlapping framed windows over the PC text screen (wn_*), and direct video
// and keyboard services (v_*). Windows form a z-ordered list over a background layer that the
// v_* calls write; after every operation the kit composes both into screen memory, so a window
// that closes or moves shows exactly what lies beneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/pc.h"

struct WINDOW {
  std::uint64_t id = 0;  // the identity its handles carry; never given to another window
  int row = 0;  // screen position of the frame's upper-left corner (of the interior if frameless)
  int col = 0;
  int width = 0;  // interior size
  int height = 0;
  int atrib = 0x07;   // interior attribute, after the monochrome mapping
  int batrib = 0x07;  // frame attribute, after the monochrome mapping
  bool framed = true;
  bool sync = true;  // cursor tracking: the hardware cursor follows the output position
  int out_row = 0;   // output position, interior coordinates
  int out_col = 0;
  // Cells of the whole window, frame included: (height + 2) rows of (width + 2) when framed.
  std::vector<pc::Cell> cells;
};

// What the program holds of a window: its identity, not its address. A closed window is freed;
// its handles find nothing from then on, whatever opens after it.
class WindowHandle {
 public:
  constexpr WindowHandle() = default;
  constexpr WindowHandle(std::nullptr_t) {}  // NOLINT: null converts, as a pointer's would
  constexpr explicit WindowHandle(std::uint64_t id) : id_(id) {}
  constexpr std::uint64_t id() const { return id_; }
  constexpr explicit operator bool() const { return id_ != 0; }
  friend constexpr bool operator==(WindowHandle, WindowHandle) = default;

 private:
  std::uint64_t id_ = 0;  // 0: no window
};
using WINDOWPTR = WindowHandle;

// Kit settings the program makes; wns_mtflg is 7 while the display is in monochrome mode 7.
extern int wn_dmaflg;
extern char wn_sbit;
extern unsigned wns_mtflg;

// Starts the kit: records screen memory and the cursor. wn_exit closes every window and puts
// them back.
int wn_init();
int wn_exit();

// Added to wn_open's page: the window grows from its centre, or has no frame.
constexpr int kExplodePage = 800;
constexpr int kNoFramePage = 1000;

// page: video page, plus kExplodePage or kNoFramePage.
// row, col: the frame's upper-left corner; width, height: the interior. Null when it cannot open.
WINDOWPTR wn_open(int page, int row, int col, int width, int height, int atrib, int batrib);
int wn_close(WINDOWPTR wn);
// Moves the frame's upper-left corner to row, col, carrying the contents.
WINDOWPTR wn_move(WINDOWPTR wn, int row, int col);
// Makes the window the active one, in front of every other.
int wn_activate(WINDOWPTR wn);
// The title centred on the top frame row, in the frame attribute (wn_titla: in `atrib`).
int wn_title(WINDOWPTR wn, const char* title);
int wn_titla(WINDOWPTR wn, const char* title, int atrib);
// Text at an interior position in the window attribute, cut at the right edge; rows outside the
// interior are not written. The output position is left after the text.
int wn_puts(WINDOWPTR wn, int row, int col, const char* text);
// printf at the output position. Line feed goes to column 0 of the next row, bell sounds; every
// other byte is a glyph. Output is cut at the interior's right edge; rows -1 and `height` are the
// frame rows.
int wn_printf(WINDOWPTR wn, const char* format, ...) __attribute__((format(printf, 2, 3)));
// `count` bytes at the output position, every one a glyph (no control is acted on), cut at the
// right edge like wn_printf; the output position advances.
int wn_glyphs(WINDOWPTR wn, const char* bytes, int count);
// wn_glyphs in the attribute `atrib` (turned into monochrome like a window's) instead of the
// window's own.
int wn_glyphsa(WINDOWPTR wn, const char* bytes, int count, int atrib);
int wn_locate(WINDOWPTR wn, int row, int col);
// Cursor tracking on (1) or off (0).
int wn_sync(WINDOWPTR wn, int flag);
// Clears the interior in the window attribute; output position back to 0, 0.
int wn_clr(WINDOWPTR wn);
int wn_dmode(int mode);

// One-line text field (immediate mode, `mode` 2; `frm` and `fld` unused). Shows the first `len`
// characters of `buf` at interior (row, col) in `fattr`, spaces as `fill`; overtype of characters
// 32 to 126, Left/Right/Home/End/Backspace/Delete inside the field; ends on Enter, Esc, Tab,
// Shift-Tab, Up or Down. `buf` then holds exactly `len` characters and a terminator, so it must
// have room for len + 1. Returns the key that ended the field.
int wn_gtext(int mode, int frm, int fld, WINDOWPTR wn, int row, int col, const char* prompt,
             int fattr, char fill, int len, char* buf, const char* help, const char* valid);

// Direct video services: they write screen memory (and the kit's background) at once.
int v_smode(int mode);
int v_cls(int atrib);
int v_border(int colour);
int v_locate(int page, int row, int col);
// `count` copies of the character from the cursor onwards; the cursor does not move.
int v_wca(int page, int ch, int atrib, int count);
// type 0 hides the cursor; type 1 shows it as scan lines start to end.
int v_sctype(int type, int start, int end);
int v_getch();
int v_kstat();

// Timed pauses. They block once until their end or a key, never waking at each tick.
// Waits for `ticks` changes of the BIOS tick word. With keyflush 'Y' every key typed meanwhile
// goes through chkesc: the skip key ends the wait, the quit key ends the program.
void nap(int ticks, char keyflush);
// Waits seconds x 18 ticks, watching the keyboard.
void hiber(int seconds);
// Reads a waiting key, if any: 1 for the skip key Ctrl+A, 0 otherwise (no key, or any other key,
// which is dropped). The quit key Ctrl+C blanks the screen and ends the program with status 0.
int chkesc();

namespace kit {
// The next key or input event (mouse, paste), for screens that act on events; v_getch skips
// them. Waits as v_getch does.
pc::Input read_input();
// Whether a key or an input event waits; never blocks.
bool input_waiting();
// Mouse events come only while asked for.
void set_mouse_reporting(bool on);
// The monochrome rendering of a colour attribute (applied by the kit when wns_mtflg is 7).
int mono_attribute(int atrib);
// Open windows, back to front (for tests).
const std::vector<WINDOWPTR>& windows();
// Bytes the kit holds for windows, by capacity: the records, their cells and the lists that
// keep them (for tests: it stays flat however many windows have opened and closed).
std::size_t window_bytes();
// Forgets every window and the recorded screen, blanks the background and puts the settings
// back to their start values (for tests, after pc::attach).
void reset();
}  // namespace kit
