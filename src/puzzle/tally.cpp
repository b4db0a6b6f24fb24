// The tally box under the quote window: how often each cipher letter occurs.
#include <algorithm>
#include <iterator>

#include "puzzle/puzzle.h"
#include "puzzle/tally_layout.h"

namespace {
using tally::kColumns;
constexpr unsigned char kHorizontal = 0xCD; /* ═ */
constexpr unsigned char kVertical = 0xBA;   /* ║ */
constexpr unsigned char kTeeDown = 0xCB;    /* ╦ */
constexpr unsigned char kTeeUp = 0xCA;      /* ╩ */

// What each letter's entry shows: its count (-1 not known) and its assignment column.
int g_shown_count[kLetterCount];
char g_shown_slot[kLetterCount];

void draw_frame_row(int row, unsigned char junction) {
  wn_locate(abc_wn, row, 0);
  for (int group = 0; group < kColumns; ++group)
    wn_printf(abc_wn, "%c%c%c%c%c%c%c%c%c", kHorizontal, kHorizontal, kHorizontal, kHorizontal,
              kHorizontal, kHorizontal, kHorizontal, kHorizontal, junction);
}
}  // namespace

void display_abc_box() {
  abc_wn = wn_open(0, tally::kRow, tally::kCol, tally::kWidth, tally::kHeight, tally::kAttr,
                   tally::kAttr);
  std::fill(std::begin(g_shown_count), std::end(g_shown_count), -1);
  draw_frame_row(-1, kTeeDown);
  for (int row = 0; row < tally::kHeight; ++row) {
    wn_locate(abc_wn, row, 0);
    // The seventh column holds only y and z: its lower rows leave room for the help hint.
    int groups = row < 2 ? kColumns : kColumns - 1;
    for (int group = 0; group < groups; ++group) wn_printf(abc_wn, "        %c", kVertical);
  }
  draw_frame_row(tally::kHeight, kTeeUp);
  wn_locate(abc_wn, 3, 55);
  wn_printf(abc_wn, "F1=Help");
  count_abc();
}

// An entry is written whole, its assignment column blank, only when its count has changed or
// its assignment column shows a capital.
int count_abc() {
  wn_sync(abc_wn, 0);
  const int total = the_puzzle.recount();
  for (int n = 0; n < kLetterCount; ++n) {
    if (g_shown_count[n] == abcs[n] && g_shown_slot[n] == ' ') continue;
    wn_locate(abc_wn, tally::entry_row(n), tally::entry_col(n));
    if (abcs[n] > 0)
      wn_printf(abc_wn, "%2d %c=  ", abcs[n], 'a' + n);
    else
      wn_printf(abc_wn, "       ");
    g_shown_count[n] = abcs[n];
    g_shown_slot[n] = ' ';
  }
  v_sctype(1, 6, 8);
  return total;
}

void print_assignment(int letter) {
  wn_locate(abc_wn, tally::entry_row(letter), tally::assignment_col(letter));
  wn_printf(abc_wn, "%c", abc[letter]);
  g_shown_slot[letter] = abc[letter];
}

void show_assignments() {
  for (int n = 0; n < kLetterCount; ++n)
    if (g_shown_slot[n] != abc[n]) print_assignment(n);
}
