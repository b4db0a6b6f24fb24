// The analysis window over the quote window: the analysis of the cipher text, its repeats, its
// contacts with the likely vowels, then the pattern words, ranked and checked against each
// other, with a look-up of a typed pattern.
#include "pc/platform.h"
#include "puzzle/assist_mode.h"
#include "words/pattern_pages.h"

namespace {

constexpr int kRow = 3, kCol = 1, kWidth = 76, kHeight = 11;  // covers the quote window
constexpr std::size_t kRows = kHeight, kTextWidth = kWidth - 2;
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;  // black, and white, on cyan
constexpr int kDimAttr = 0x38;                      // dark grey on cyan: a fit ruled out
constexpr int kFieldAttr = 0x1F;                    // bright white on blue
constexpr const char* kTitle = "< Analysis of the cipher text >";
constexpr const char* kGroupsTitle = "< Five-letter groups: no word lists, pairs across groups >";
constexpr const char* kRepeatsTitle = "< Repeated sequences >";
constexpr const char* kContactsTitle = "< Contacts and likely vowels >";
constexpr const char* kPatternTitle = "< Pattern words >";
constexpr const char* kLookupTitle = "< Pattern look-up >";
constexpr const char* kFitsTitle = "< Every fit >";
constexpr const char* kFirstFooter =
    " PgDn: repeats, contacts, pattern words   any other key closes ";
constexpr const char* kGroupsFirstFooter = " PgDn: repeats and contacts   any other key closes ";
constexpr const char* kPagesFooter = " PgUp, PgDn: pages   any other key closes ";
constexpr const char* kPatternFooter =
    " PgUp, PgDn: pages   ?: look up a pattern   any other key closes ";
constexpr const char* kLongListFooter =
    " PgUp, PgDn: pages   Enter: every fit   ?: a pattern   other keys close ";
constexpr const char* kLookupFooter =
    " PgUp, PgDn: pages   ?: another pattern   Esc: back   other keys close ";
constexpr const char* kFitsFooter = " PgUp, PgDn: pages   Esc: back   other keys close ";
constexpr const char* kFieldFooter = " Enter: look it up   Esc: back ";
constexpr int kFieldRow = 5, kFieldCol = 2, kFieldLength = 40;
constexpr unsigned char kFrameLine = 0xCD; /* ═ */
constexpr int kQuestion = '?';
constexpr std::size_t kContactHeading = 2;  // the lines that head each page of contacts

using workbench::PatternLine;
using workbench::PatternPage;

// A page of the window and what it offers beyond paging.
struct Page {
  Page(PatternPage l, const char* t, bool p = false) : lines(std::move(l)), title(t), patterns(p) {}
  PatternPage lines;
  const char* title;
  bool patterns;
  std::vector<workbench::WordFits> long_words;  // its pattern words with more fits than listed
};

PatternPage plain(const std::vector<std::string>& lines) {
  PatternPage page;
  for (const std::string& l : lines) page.push_back({l, {}});
  return page;
}

// The analysis, the repeats and the contacts, the likely vowels with the first of them.
std::vector<Page> first_pages() {
  std::vector<Page> pages{{plain(cryptoquote::analysis_lines(the_puzzle)), analysis_title()}};
  const workbench::CipherText text = workbench::cipher_text(the_puzzle);
  for (const workbench::Page& p :
       workbench::repeat_pages(text, workbench::find_repeats(text), kRows, kTextWidth))
    pages.push_back({plain(p), kRepeatsTitle});
  // The first page of contacts leaves room for the vowels.
  std::vector<workbench::Contact> contacts = workbench::find_contacts(text);
  const std::size_t on_first = std::min(contacts.size(), kRows - kContactHeading - 2);
  const std::vector<workbench::Contact> rest(
      contacts.begin() + static_cast<std::ptrdiff_t>(on_first), contacts.end());
  contacts.resize(on_first);
  workbench::Page first = workbench::contact_pages(contacts, kRows - 2).front();
  first.push_back("");
  first.push_back(workbench::vowel_line(workbench::likely_vowels(text), kTextWidth));
  pages.push_back({plain(first), kContactsTitle});
  if (!rest.empty())
    for (const workbench::Page& p : workbench::contact_pages(rest, kRows))
      pages.push_back({plain(p), kContactsTitle});
  return pages;
}

// The pattern words of the quote against the letters assigned so far. Each head line of the
// library's pages (the only lines that do not start indented) is the next word's.
std::vector<Page> pattern_pages() {
  workbench::RankedWords& words = word_list();
  words.read_rest();  // most of it was read while the first page waited
  const std::vector<workbench::WordFits> checked = workbench::cross_check(
      cryptoquote::cipher_words(the_puzzle), the_puzzle.assignments(), words);
  std::vector<Page> pages;
  std::size_t word = 0;
  for (PatternPage& p : workbench::pattern_pages(checked, words, kRows, kTextWidth)) {
    Page page{std::move(p), kPatternTitle, true};
    for (const PatternLine& l : page.lines) {
      if (l.text.empty() || l.text.front() == ' ') continue;
      if (word < checked.size() && checked[word].fits.size() > workbench::kFitsListed)
        page.long_words.push_back(checked[word]);
      ++word;
    }
    pages.push_back(std::move(page));
  }
  if (words.missing()) {
    // The page ships no dictionary: its pattern words are the patterns alone.
    const char* no_list =
        pc::edition() == pc::Edition::kWebPage ? words::kNoListShipped : words::kNoListInstalled;
    std::vector<PatternLine> all = {{no_list, {}}, {"", {}}};
    for (const Page& page : pages) all.insert(all.end(), page.lines.begin(), page.lines.end());
    pages.clear();
    for (std::size_t i = 0; i < all.size(); i += kRows)
      pages.push_back(
          {PatternPage(all.begin() + static_cast<std::ptrdiff_t>(i),
                       all.begin() + static_cast<std::ptrdiff_t>(std::min(i + kRows, all.size()))),
           kPatternTitle, true});
  }
  return pages;
}

void draw_frame(WINDOWPTR wn, const char* title, const char* footer) {
  // Both frame rows afresh, for a title and a footer of other lengths.
  const std::string frame(kWidth, static_cast<char>(kFrameLine));
  for (int row : {-1, kHeight}) {
    wn_locate(wn, row, 0);
    wn_glyphsa(wn, frame.data(), kWidth, kFrameAttr);
  }
  wn_clr(wn);
  wn_title(wn, title);
  wn_locate(wn, kHeight, (kWidth - static_cast<int>(std::string_view(footer).size())) / 2);
  wn_printf(wn, "%s", footer);
}

// A fit ruled out shows dimmed; a monochrome display has no dim, and the count of those ruled
// out, listed last, tells them there.
void draw_page(WINDOWPTR wn, const PatternPage& page, const char* title, const char* footer) {
  draw_frame(wn, title, footer);
  for (std::size_t i = 0; i < page.size(); ++i) {
    const int row = static_cast<int>(i);
    wn_puts(wn, row, 1, page[i].text.c_str());
    if (wns_mtflg == 7) continue;
    for (const auto& [column, length] : page[i].dimmed) {
      wn_locate(wn, row, 1 + static_cast<int>(column));
      wn_glyphsa(wn, page[i].text.data() + column, static_cast<int>(length), kDimAttr);
    }
  }
}

// The word list is read while the person looks, a slice at a time, never holding up a key.
void read_while_waiting() {
  if (workbench::RankedWords& list = word_list(); !list.done()) {
    pc::present();
    while (!list.done() && !pc::key_waiting()) list.read_slice();
  }
}

// Pages of their own, PgUp and PgDn turning them, until another key, which is returned.
int page_through(WINDOWPTR wn, const std::vector<PatternPage>& pages, const char* title,
                 const char* footer) {
  for (std::size_t shown = 0;;) {
    draw_page(wn, pages[shown], title, footer);
    const int key = v_getch();
    if (key == bios::kPgDn) {
      if (shown + 1 < pages.size()) ++shown;
    } else if (key == bios::kPgUp) {
      if (shown > 0) --shown;
    } else {
      return key;
    }
  }
}

// The pattern typed in a field, or nothing when the person goes back.
std::optional<std::string> ask_pattern(WINDOWPTR wn) {
  draw_frame(wn, kLookupTitle, kFieldFooter);
  wn_puts(wn, 1, 1, "A pattern: a small letter for each unknown letter (the same letter where");
  wn_puts(wn, 2, 1, "the same letter stands), a capital for a known letter, an apostrophe kept.");
  wn_puts(wn, 3, 1, "xyzxE: five letters, the fourth the first again, the last E.");
  char typed[kFieldLength + 1] = {};
  wn_sync(wn, 1);
  v_sctype(1, 6, 8);
  const int key = wn_gtext(2, 0, 0, wn, kFieldRow, kFieldCol, "Pattern: ", kFieldAttr, ' ',
                           kFieldLength, typed, "", "");
  v_sctype(0, 6, 8);
  wn_sync(wn, 0);
  std::string text(typed);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (key != bios::kEnter || text.empty()) return std::nullopt;
  return text;
}

// `?`: patterns typed and looked up until Esc goes back (nothing) or another key closes the
// window (that key).
std::optional<int> look_up(WINDOWPTR wn) {
  for (;;) {
    const std::optional<std::string> typed = ask_pattern(wn);
    if (!typed) return std::nullopt;
    const int key =
        page_through(wn, workbench::lookup_pages(*typed, word_list(), kRows, kTextWidth),
                     kLookupTitle, kLookupFooter);
    if (bios::char_of(key) == kQuestion) continue;
    if (key == bios::kEsc) return std::nullopt;
    return key;
  }
}

// Enter: every fit of the page's words that have more than are listed.
std::optional<int> every_fit(WINDOWPTR wn, const Page& page) {
  std::vector<PatternPage> pages;
  for (const workbench::WordFits& word : page.long_words)
    for (PatternPage& p : workbench::fit_pages(word, word_list(), kRows, kTextWidth))
      pages.push_back(std::move(p));
  const int key = page_through(wn, pages, kFitsTitle, kFitsFooter);
  if (key == bios::kEsc) return std::nullopt;
  return key;
}

const char* footer_of(const std::vector<Page>& pages, std::size_t shown, bool patterns) {
  const Page& page = pages[shown];
  if (shown == 0) return patterns ? kFirstFooter : kGroupsFirstFooter;
  if (!page.patterns || word_list().missing()) return kPagesFooter;
  return page.long_words.empty() ? kPatternFooter : kLongListFooter;
}

}  // namespace

std::vector<std::string> analysis_lines() { return cryptoquote::analysis_lines(the_puzzle); }
bool is_patristocrat() { return cryptoquote::is_patristocrat(the_puzzle); }
const char* analysis_title() { return is_patristocrat() ? kGroupsTitle : kTitle; }

int show_analysis() {
  v_sctype(0, 6, 8);
  WINDOWPTR wn = wn_open(0, kRow, kCol, kWidth, kHeight, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  // Five-letter groups have no words, and so no pattern words.
  const bool patterns = !is_patristocrat();
  std::vector<Page> pages = first_pages();
  bool patterns_made = !patterns;
  std::size_t shown = 0;
  int key = 0;
  for (;;) {
    const Page& page = pages[shown];
    draw_page(wn, page.lines, page.title, footer_of(pages, shown, patterns));
    if (patterns) read_while_waiting();
    key = v_getch();
    if (key == bios::kPgDn) {
      // The pattern words are made once the pages before them have been turned.
      if (shown + 1 == pages.size() && !patterns_made) {
        for (Page& p : pattern_pages()) pages.push_back(std::move(p));
        patterns_made = true;
      }
      if (shown + 1 < pages.size()) ++shown;
    } else if (key == bios::kPgUp) {
      if (shown > 0) --shown;
    } else if (bios::char_of(key) == kQuestion && page.patterns && !word_list().missing()) {
      if (auto closing = look_up(wn)) {
        key = *closing;
        break;
      }
    } else if (key == bios::kEnter && !page.long_words.empty()) {
      if (auto closing = every_fit(wn, page)) {
        key = *closing;
        break;
      }
    } else {
      break;
    }
  }
  wn_close(wn);
  v_sctype(1, 6, 8);
  return key;
}
