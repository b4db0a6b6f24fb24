// Text screen memory and the video BIOS mode.
#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
// Callers edit the one screen memory in place through video(), and the console gets it when
// present() or present_frame() passes it on. The first set_video_mode() after a reset also starts
// the console; later calls only set the mode and blank.
ScreenMemory g_video;
bool g_mode_set = false;

void blank() {
  for (auto& row : g_video.cells) row.fill(Cell{' ', 0x07});
  g_video.cursor_row = 0;
  g_video.cursor_col = 0;
  g_video.cursor_visible = true;
  g_video.cursor_start = 6;
  g_video.cursor_end = 7;
}
}  // namespace

void detail::reset_video() {
  g_video = ScreenMemory{};
  // blank() leaves mode, border and spare rows alone; the assignment above restored those.
  blank();
  g_mode_set = false;
}

ScreenMemory& video() { return g_video; }

void set_video_mode(int mode) {
  if (!g_mode_set) {
    attached_console().start();
    g_mode_set = true;
  }
  g_video.mode = mode;
  blank();
}

int video_mode() { return g_video.mode; }

void set_spare_rows(SpareRows rows) { g_video.spare_rows = rows; }
SpareRows spare_rows() { return g_video.spare_rows; }

void present() { attached_console().present(g_video); }
void present_frame() { attached_console().present_frame(g_video); }

}  // namespace pc
