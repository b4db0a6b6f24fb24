// The analysis window over the quote window.
#include "puzzle/assist.h"

namespace {

constexpr int kRow = 3, kCol = 1, kWidth = 76, kHeight = 11;  // covers the quote window
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;            // black, and white, on cyan
constexpr const char* kTitle = "< Analysis of the cipher text >";
constexpr const char* kFooter = " Press any key ";

}  // namespace

std::vector<std::string> analysis_lines() { return cryptoquote::analysis_lines(the_puzzle); }

void show_analysis() {
  v_sctype(0, 6, 8);
  WINDOWPTR wn = wn_open(0, kRow, kCol, kWidth, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  wn_title(wn, kTitle);
  const std::vector<std::string> lines = analysis_lines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, lines[i].c_str());
  wn_locate(wn, kHeight, (kWidth - static_cast<int>(std::string_view(kFooter).size())) / 2);
  wn_printf(wn, "%s", kFooter);
  v_getch();
  wn_close(wn);
  v_sctype(1, 6, 8);
}
