// The key window (F4) over the quote until a key is pressed; the screen beneath comes back.
#include <algorithm>

#include "puzzle/assist_mode.h"

namespace {

constexpr int kRow = 5, kHeight = 7;  // over the quote window, centred on the screen
constexpr int kMinWidth = 40, kMaxWidth = 76;
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;  // black, and white, on cyan
constexpr const char* kTitle = "< The key >";
constexpr const char* kFooter = " Press any key ";

}  // namespace

void show_key_window(const Assignments& letters) {
  const std::vector<std::string> lines = cryptoquote::key_window_lines(letters);
  // As wide as the runs need: a long one widens it.
  int width = kMinWidth;
  for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()) + 2);
  width = std::min(width, kMaxWidth);
  v_sctype(0, 6, 8);
  WINDOWPTR wn =
      wn_open(0, kRow, (pc::kCols - width - 2) / 2, width, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  wn_title(wn, kTitle);
  for (std::size_t i = 0; i < lines.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, lines[i].c_str());
  wn_locate(wn, kHeight, (width - static_cast<int>(std::string_view(kFooter).size())) / 2);
  wn_printf(wn, "%s", kFooter);
  v_getch();
  wn_close(wn);
  v_sctype(1, 6, 8);
}
