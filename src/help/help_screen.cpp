// The help screen: two pages (four in the assist mode) in a window that covers the whole screen.
#include "help/help.h"
#include "help/help_pages.h"
#include "kit/kit.h"
#include "pc/platform.h"

namespace {
constexpr const char* kTitle = "< KORVANEX    by .. Dorvane >";
constexpr int kTextAttr = 0x17;   // light grey on blue
constexpr int kFrameAttr = 0x1E;  // yellow on blue
// The window covers the screen and its text never reaches its first or last interior row (1 and
// 23): a short terminal leaves those out, and the bottom border closes the window.
constexpr pc::SpareRows kHelpSpareRows = {23, 1};

template <typename Page>
void print_page(WINDOWPTR wn, const Page& page) {
  for (const char* line : page) wn_printf(wn, "%s", line);
}

// Any key turns the page. The console read gives an extended key as two codes: the second one,
// or a key typed ahead, is read too and dropped, so nothing reaches the caller afterwards.
void wait_for_key() {
  pc::dos_getch();
  if (pc::dos_kbhit()) pc::dos_getch();
}
}  // namespace

void helper(bool assist_keys) {
  WINDOWPTR help_wn = wn_open(kExplodePage, 0, 0, 78, 23, kTextAttr, kFrameAttr);
  wn_titla(help_wn, kTitle, kFrameAttr);
  const pc::SpareRows spare_beneath = pc::spare_rows();
  pc::set_spare_rows(kHelpSpareRows);
  if (pc::edition() == pc::Edition::kWebPage)
    print_page(help_wn, kHelpPageOneAddress);
  else
    print_page(help_wn, kHelpPageOne);
  wait_for_key();
  wn_clr(help_wn);
  print_page(help_wn, kHelpPageTwo);
  wait_for_key();
  if (assist_keys) {
    wn_clr(help_wn);
    wn_printf(help_wn, "%s",
              pc::edition() == pc::Edition::kWebPage ? kHelpAssistAddress : kHelpAssistCommandLine);
    print_page(help_wn, kHelpPageAssist);
    wait_for_key();
    wn_clr(help_wn);
    if (pc::edition() == pc::Edition::kWebPage)
      print_page(help_wn, kHelpPuzzlesAddress);
    else
      print_page(help_wn, kHelpPuzzlesCommandLine);
    wait_for_key();
  }
  pc::set_spare_rows(spare_beneath);
  wn_close(help_wn);
}
