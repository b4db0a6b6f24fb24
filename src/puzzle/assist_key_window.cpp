// The key window (F4) over the quote until a key closes it: both alphabets with what stands
// under each letter, every run in them, the keyword shift of a K3 key, and the pencil work. The
// letters the quote lacks may be given partners here, to complete the key.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "puzzle/assist_mode.h"

namespace {

constexpr int kRow = 5, kLowestFrame = 22;  // over the quote window, above the strip
constexpr int kMinHeight = 7, kMinWidth = 40, kMaxWidth = 76;
constexpr std::size_t kTextWidth = kMaxWidth - 2;
constexpr int kTextAttr = 0x30, kFrameAttr = 0x3F;  // black, and white, on cyan
constexpr int kPartnerAttr = 0x3C;  // light red on cyan (bright in monochrome): a partner
constexpr const char* kTitle = "< The key >";
constexpr const char* kFooter = " Press any key ";
constexpr const char* kPartnerFooter = " =: partner for a missing letter   other keys close ";
constexpr const char* kAskLetter = " Which cipher letter, missing from the quote?  Esc: back ";
constexpr const char* kAskPartner = " %c = ?  its letter, or Space for none  Esc: back ";
constexpr int kEquals = '=';
constexpr std::size_t kAlphabetLines = 6;  // both alphabets, each with its line and a blank
constexpr int kLabelWidth = 9;             // "Cipher   "
constexpr int kPlainLine = 1, kCipherLine = 4;

struct Cell {
  int row, col;
};

// The window's lines, and the cells of the partners, which are marked.
std::vector<std::string> key_lines(const Assignments& letters,
                                   const workbench::AbsentPartners& absent,
                                   workbench::TentativeMarks tentative, std::vector<Cell>& marked) {
  const Assignments completed = absent.completed(letters);
  std::vector<std::string> lines = cryptoquote::key_window_lines(completed);
  lines.resize(kAlphabetLines);
  for (std::string& l : workbench::key_run_lines(completed, kTextWidth)) lines.push_back(l);
  if (const auto shift = workbench::keyword_shift(completed)) {
    lines.emplace_back();
    for (std::string& l : workbench::keyword_shift_lines(shift)) lines.push_back(l);
  }
  const auto partners = workbench::absent_line(absent);
  const auto pencilled = workbench::tentative_line(tentative, letters);
  if (partners || pencilled) lines.emplace_back();
  if (partners) lines.push_back(*partners);
  if (pencilled) lines.push_back(*pencilled);
  marked.clear();
  for (int l = 0; l < kLetterCount; ++l)
    if (const char p = absent.partner(l); p != ' ') {
      marked.push_back({kPlainLine, kLabelWidth + (p - 'A')});
      marked.push_back({kCipherLine, kLabelWidth + l});
    }
  return lines;
}

// As wide as the lines and every footer it may show need: a long line widens it.
WINDOWPTR open_window(const std::vector<std::string>& lines, const std::vector<Cell>& marked,
                      const std::string& footer, int footers_width) {
  int width = std::max(kMinWidth, footers_width);
  for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()) + 2);
  width = std::min(width, kMaxWidth);
  const int height = std::max(kMinHeight, static_cast<int>(lines.size()));
  const int row = std::min(kRow, kLowestFrame - height - 1);
  WINDOWPTR wn = wn_open(0, row, (pc::kCols - width - 2) / 2, width, height, kTextAttr, kFrameAttr);
  wn_sync(wn, 0);
  wn_title(wn, kTitle);
  for (std::size_t i = 0; i < lines.size(); ++i)
    wn_puts(wn, static_cast<int>(i), 1, lines[i].c_str());
  for (const Cell& c : marked) {
    wn_locate(wn, c.row, 1 + c.col);
    wn_glyphsa(wn, &lines[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)], 1,
               kPartnerAttr);
  }
  wn_locate(wn, height, (width - static_cast<int>(footer.size())) / 2);
  wn_printf(wn, "%s", footer.c_str());
  return wn;
}

}  // namespace

int show_key_window(const Assignments& letters, workbench::LetterSet in_quote,
                    workbench::AbsentPartners& absent, workbench::TentativeMarks tentative) {
  bool lacking = false;
  for (int l = 0; l < kLetterCount; ++l) lacking = lacking || !in_quote.contains(l);
  const std::string closing = lacking ? kPartnerFooter : kFooter;
  const int footers_width =
      4 + static_cast<int>(lacking ? std::max({std::strlen(kPartnerFooter), std::strlen(kAskLetter),
                                               std::strlen(kAskPartner)})
                                   : std::strlen(kFooter));
  enum class Step { kClosing, kLetter, kPartner } step = Step::kClosing;
  int letter = -1;  // the cipher letter being given a partner
  std::string footer = closing;
  v_sctype(0, 6, 8);
  for (;;) {
    std::vector<Cell> marked;
    const std::vector<std::string> lines = key_lines(letters, absent, tentative, marked);
    WINDOWPTR wn = open_window(lines, marked, footer, footers_width);
    int key = v_getch();
    // A key that does not fit the step rings and is asked for again.
    for (;; key = v_getch()) {
      const int typed = bios::letter_of(key);
      if (step == Step::kClosing) {
        if (bios::char_of(key) != kEquals || !lacking) {
          wn_close(wn);
          v_sctype(1, 6, 8);
          return key;
        }
        step = Step::kLetter;
        footer = kAskLetter;
      } else if (key == bios::kEsc) {
        step = Step::kClosing;
        footer = closing;
      } else if (step == Step::kLetter) {
        if (typed < 0 || in_quote.contains(typed)) {
          pc::sound_bell();
          continue;
        }
        letter = typed;
        char text[80];
        std::snprintf(text, sizeof text, kAskPartner, 'a' + letter);
        step = Step::kPartner;
        footer = text;
      } else {
        // The partner: a capital no letter of the quote holds, or Space for none.
        if (key == bios::kSpace)
          absent.take_back(letter);
        else if (typed < 0 ||
                 !absent.give(letter, static_cast<char>('A' + typed), in_quote, letters)) {
          pc::sound_bell();
          continue;
        }
        step = Step::kClosing;
        footer = closing;
      }
      break;
    }
    wn_close(wn);
  }
}
