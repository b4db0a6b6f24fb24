// The entry editor: the enciphered quote is typed into the quote window, one character per cell.
#include "help/help.h"
#include "puzzle/assist.h"
#include "puzzle/puzzle.h"
#include "puzzle/quote_view.h"

namespace {
constexpr const char* kTitle = "< Enter Quote to Solve >";
constexpr const char* kHint = "       Press HOME to start solving.       ";
constexpr int kHintRow = 8, kHintCol = 12;
constexpr int kTabStep = 5;
constexpr unsigned char kLineFeed = 10;

// The column at which the cursor lands when it moves back onto `line`: just after its last
// non-space character.
int back_scan(int line) {
  const char* row = quote[line - 1];
  int col = kLastCell;
  while (col > kFirstCell && row[col - 1] == ' ' && row[col] == ' ') --col;
  return col;
}

struct Cursor {
  int a = 1;  // line, 1 to 7
  int b = 1;  // column, 1 to 64
};

void forward(Cursor& c, int step) {
  c.b += step;
  if (c.b <= kLastCell) return;
  if (c.a < kQuoteLines) {
    ++c.a;
    c.b = kFirstCell;
  } else {
    c.b = kLastCell;
  }
}

void backward(Cursor& c, int step) {
  c.b -= step;
  if (c.b >= kFirstCell) return;
  if (c.a == 1) {
    c.b = kFirstCell;
  } else {
    --c.a;
    c.b = back_scan(c.a);
  }
}

// Shows a byte just stored. A row from a short or odd quote file ends early, at a zero byte; a
// byte stored at or past that end extends the row, which is then drawn whole.
void show_stored(int row, int col, bool extended) {
  if (extended)
    draw_quote_row(row);
  else
    draw_quote_cell(row, col);
}

// A typed byte stored, the row's length reaching it, and shown.
void type_at(int row, int col, char ch) { show_stored(row, col, the_puzzle.type(row, col, ch)); }

void type_character(Cursor& c, unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
  int row = c.a - 1;
  type_at(row, c.b, static_cast<char>(ch));
  count_abc();
  if (c.b + 1 <= kLastCell) {
    ++c.b;
  } else if (c.a < kQuoteLines) {
    c.b = wordwrap(row);
    ++c.a;
  }
}
}  // namespace

int enter_quote() {
  wn_title(quote_wn, kTitle);
  wn_puts(quote_wn, kHintRow, kHintCol, kHint);
  wn_sync(quote_wn, 0);
  v_sctype(0, 6, 8);
  for (int r = 0; r < kQuoteLines; ++r) draw_quote_row(r);
  wn_sync(quote_wn, 1);
  v_sctype(1, 6, 8);
  wn_locate(quote_wn, 1, 1);

  Cursor c;
  for (;;) {
    int key = v_getch();
    switch (key) {
      case bios::kEsc:
        return kStageEnd;
      case bios::kHome:
        return kStageGoOn;
      case bios::kF1:
        helper(assist_mode);
        break;
      case bios::kPgUp:
        c = Cursor{1, kFirstCell};
        break;
      case bios::kPgDn:
        c = Cursor{kQuoteLines, kLastCell};
        break;
      case bios::kEnd:
        c.b = kLastCell;
        break;
      case bios::kUp:
        if (c.a > 1) --c.a;
        break;
      case bios::kDown:
        if (c.a < kQuoteLines) ++c.a;
        break;
      case bios::kEnter:
        if (c.a < kQuoteLines) c = Cursor{c.a + 1, kFirstCell};
        break;
      case bios::kRight:
        forward(c, 1);
        break;
      case bios::kTab:
      case bios::kCtrlRight:
        forward(c, kTabStep);
        break;
      case bios::kLeft:
      case bios::kBackspace:
        backward(c, 1);
        break;
      case bios::kShiftTab:
      case bios::kCtrlLeft:
        backward(c, kTabStep);
        break;
      default: {
        unsigned char ch = bios::char_of(key);
        // A line feed is never stored: it would break a quote file's fixed layout.
        if (ch != 0 && ch != kLineFeed) type_character(c, ch);
        break;
      }
    }
    wn_locate(quote_wn, c.a, c.b);
    v_sctype(1, 6, 8);
  }
}

int wordwrap(int row) {
  const char* line = quote[row];
  int s = kLastCell;
  while (s >= kFirstCell && line[s] != ' ') --s;
  // A line without a space has no word to move: typing goes on at the start of the next line.
  if (s < kFirstCell) return kFirstCell;
  for (int i = s, j = 0; i <= kLastCell; ++i, ++j) {
    const char moved = line[i];
    the_puzzle.store(row, i, ' ');
    draw_quote_cell(row, i);
    type_at(row + 1, j, moved);
  }
  return kLastCell + 1 - s;
}
