// Direct video and keyboard services. They write the background and screen memory at once,
// and no monochrome mapping applies to them.
#include <algorithm>

#include "kit/state.h"

using namespace kit::detail;

namespace {
void write_direct(int row, int col, pc::Cell cell) {
  state().background[row][col] = cell;
  pc::video().cells[row][col] = cell;
  direct_write_at(row, col);
}
}  // namespace

int v_smode(int mode) {
  pc::set_video_mode(mode);
  for (auto& row : state().background) row.fill(kBlank);
  // The blank screen hides any open window until the next composition.
  if (!state().stack.empty()) state().unsettled = kWholeScreen;
  return 0;
}

int v_cls(int atrib) {
  pc::Cell blank{' ', static_cast<std::uint8_t>(atrib)};
  for (int r = 0; r < pc::kRows; ++r)
    for (int c = 0; c < pc::kCols; ++c) write_direct(r, c, blank);
  return 0;
}

int v_border(int colour) {
  pc::video().border = colour;
  return 0;
}

int v_locate(int /*page*/, int row, int col) {
  if (row < 0 || row >= pc::kRows || col < 0 || col >= pc::kCols) return -1;
  pc::video().cursor_row = row;
  pc::video().cursor_col = col;
  return 0;
}

// Like the BIOS, the copies run on past the end of the row and stop at the end of the screen.
int v_wca(int /*page*/, int ch, int atrib, int count) {
  pc::Cell cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(atrib)};
  int at = pc::video().cursor_row * pc::kCols + pc::video().cursor_col;
  const int end = static_cast<int>(
      std::min<long long>(static_cast<long long>(at) + count, pc::kRows * pc::kCols));
  for (; at < end; ++at) write_direct(at / pc::kCols, at % pc::kCols, cell);
  return 0;
}

int v_sctype(int type, int start, int end) {
  auto& screen = pc::video();
  if (type == 0) {
    screen.cursor_visible = false;
  } else {
    screen.cursor_visible = true;
    screen.cursor_start = start;
    screen.cursor_end = end;
  }
  return 0;
}

int v_getch() { return pc::read_key(); }

int v_kstat() { return pc::key_waiting() ? 1 : 0; }

pc::Input kit::read_input() { return pc::read_input(); }

bool kit::input_waiting() { return pc::input_waiting(); }

void kit::set_mouse_reporting(bool on) { pc::set_mouse_reporting(on); }
