// The analysis window over the quote window: the analysis of the cipher text, then the pattern
// words on the pages after it.
#include "pc/platform.h"
#include "puzzle/assist_mode.h"
#include "words/pattern_pages.h"

namespace {

constexpr int kRow = 3, kCol = 1, kWidth = 76, kHeight = 11;  // covers the quote window
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;            // black, and white, on cyan
constexpr const char* kTitle = "< Analysis of the cipher text >";
constexpr const char* kGroupsTitle = "< Five-letter groups: no word lists, pairs across groups >";
constexpr const char* kPatternTitle = "< Pattern words >";
constexpr const char* kFooter = " Press any key ";
constexpr const char* kFirstFooter = " PgDn: pattern words   any other key closes ";
constexpr const char* kPatternFooter = " PgUp, PgDn: pages   any other key closes ";
constexpr unsigned char kFrameLine = 0xCD; /* ═ */

}  // namespace

std::vector<std::string> analysis_lines() { return cryptoquote::analysis_lines(the_puzzle); }
bool is_patristocrat() { return cryptoquote::is_patristocrat(the_puzzle); }
const char* analysis_title() { return is_patristocrat() ? kGroupsTitle : kTitle; }

namespace {

// The pages of the window for a quote of words (five-letter groups have none but the first):
// the analysis, then the pattern words.
std::vector<std::vector<std::string>> all_pages() {
  std::vector<std::vector<std::string>> pages{analysis_lines()};
  words::WordList& list = word_list();
  list.read_rest();  // most of it was read while the first page waited
  // The page ships no dictionary: its pattern words are the patterns alone.
  const char* no_list =
      pc::edition() == pc::Edition::kWebPage ? words::kNoListShipped : words::kNoListInstalled;
  for (auto& page :
       words::pattern_pages(cryptoquote::cipher_words(the_puzzle), the_puzzle.assignments(), &list,
                            kHeight, kWidth - 2, no_list))
    pages.push_back(std::move(page));
  return pages;
}
void draw_page(WINDOWPTR wn, const std::vector<std::string>& page, const char* title,
               const char* footer) {
  // Both frame rows afresh, for a title and a footer of other lengths.
  const std::string frame(kWidth, static_cast<char>(kFrameLine));
  for (int row : {-1, kHeight}) {
    wn_locate(wn, row, 0);
    wn_glyphsa(wn, frame.data(), kWidth, kFrameAttr);
  }
  wn_clr(wn);
  wn_title(wn, title);
  for (std::size_t i = 0; i < page.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, page[i].c_str());
  wn_locate(wn, kHeight, (kWidth - static_cast<int>(std::string_view(footer).size())) / 2);
  wn_printf(wn, "%s", footer);
}

}  // namespace

void show_analysis() {
  v_sctype(0, 6, 8);
  WINDOWPTR wn = wn_open(0, kRow, kCol, kWidth, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  const bool patterns = !is_patristocrat();
  std::vector<std::vector<std::string>> pages{analysis_lines()};
  std::size_t shown = 0;
  for (;;) {
    const bool first = shown == 0;
    draw_page(wn, pages[shown], first ? analysis_title() : kPatternTitle,
              !patterns ? kFooter
              : first   ? kFirstFooter
                        : kPatternFooter);
    // The word list is read while the person looks, a slice at a time, never holding up a key.
    if (words::WordList& list = word_list(); patterns && !list.done()) {
      pc::present();
      while (!list.done() && !pc::key_waiting()) list.read_slice();
    }
    const int key = v_getch();
    if (patterns && key == bios::kPgDn) {
      if (pages.size() == 1) pages = all_pages();
      if (shown + 1 < pages.size()) ++shown;
    } else if (patterns && key == bios::kPgUp) {
      if (shown > 0) --shown;
    } else {
      break;
    }
  }
  wn_close(wn);
  v_sctype(1, 6, 8);
}
