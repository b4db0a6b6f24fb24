// The solving screen: the cursor moves over the tally box, and a typed letter is assigned to
// the cipher letter under it throughout the quote. Each key changes the puzzle core first; the
// screen then draws what changed, once.
#include <cstring>

#include "help/help.h"
#include "puzzle/assist.h"
#include "puzzle/puzzle.h"
#include "puzzle/quote_view.h"
#include "puzzle/solving_aid.h"
#include "puzzle/tally_layout.h"

namespace {

constexpr const char* kTitle = "<      Solve Quote     >";
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kLast = kLetterCount - 1;
constexpr int kStripRow = 23, kStripCol = 25, kStripWidth = 30, kStripAttr = 0x31;

int current;  // index of the cipher letter under the cursor

void show_solving_screen() {
  wn_sync(quote_wn, 0);
  wn_title(quote_wn, kTitle);
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, kSolveHint);
  wn_activate(abc_wn);
  wn_sync(abc_wn, 1);
}

// The strip of letters not yet used, drawn when it has changed.
void show_strip() {
  const std::string unused = the_puzzle.unused_letters();
  if (unused == abc_letters) return;
  std::strcpy(abc_letters, unused.c_str());
  wn_puts(letters, 0, 2, abc_letters);
}

// What changed since the last draw: the quote's rows, the assignment columns and the strip; the
// cursor then rests on the current letter's assignment column.
void show(const SolvingAid& aid) {
  show_quote(aid.highlight(current), aid.tentative());
  wn_sync(abc_wn, 1);
  show_assignments();
  show_strip();
  wn_locate(abc_wn, tally::entry_row(current), tally::assignment_col(current));
  v_sctype(1, 6, 8);
}

// Every assignment undone and the tally recounted, as F3, F7 and F10 begin.
void clear_all() {
  the_puzzle.clear_assignments();
  count_abc();
}

void re_edit(SolvingAid& aid, const cryptoquote::Assignments& before) {
  clear_all();
  aid.covering(true);
  enter_quote();
  aid.covering(false);
  show_solving_screen();
  aid.edited(before);
}

// A jump, then on in the direction of `step` to a tallied letter; a quote left without letters
// has none to find.
void move(void (*jump)(), int step) {
  if (!the_puzzle.any_tallied()) return;
  jump();
  if (abcs[current] == 0) current = the_puzzle.next_tallied(current, step);
}

void leave(SolvingAid& aid) {
  aid.closed();
  show_quote(kNoHighlight);
  wn_close(letters);
}

}  // namespace

int solve_quote() {
  SolvingAid& aid = solving_aid();
  show_solving_screen();
  letters = wn_open(kNoFramePage, kStripRow, kStripCol, kStripWidth, 1, kStripAttr, kStripAttr);
  wn_sync(letters, 0);  // the cursor belongs to the tally box
  std::strcpy(abc_letters, kAlphabet);
  wn_puts(letters, 0, 2, abc_letters);
  the_puzzle.forget_assignments();  // the quote holds no assigned letter when solving starts
  the_puzzle.terminate_rows();
  current = 0;
  if (abcs[current] == 0) current = the_puzzle.next_tallied(current, 1);
  current = aid.opened(current);
  forget_shown_quote();  // a resumed solve's quote window has yet to show its rows
  show(aid);

  for (;;) {
    aid.waiting(current);
    const int key = aid.next_key(current);
    if (key == SolvingAid::kActed) {
      show(aid);
      continue;
    }
    const cryptoquote::Assignments before = the_puzzle.assignments();
    switch (key) {
      case bios::kEsc:
        leave(aid);
        return kStageEnd;
      case bios::kHome:
        leave(aid);
        return kStageGoOn;
      case bios::kF1:
        aid.covering(true);
        helper(assist_mode);
        aid.covering(false);
        break;
      case bios::kF3:
        clear_all();
        aid.changed(before);
        break;
      case bios::kF7:
        if (aid.save()) break;
        clear_all();
        // The quote as it is saved, above the description window; the strip keeps its letters
        // until the save is over.
        show_quote(aid.highlight(current), aid.tentative());
        aid.covering(true);
        save_quote();
        aid.covering(false);
        break;
      case bios::kF10:
        re_edit(aid, before);
        break;
      case bios::kDown:
        current = the_puzzle.next_tallied(current, 1);
        break;
      case bios::kUp:
        current = the_puzzle.next_tallied(current, -1);
        break;
      case bios::kRight:
      case bios::kCtrlRight:
      case bios::kTab:
        move([] { current = current + 4 > kLast ? 0 : current + 4; }, 1);
        break;
      case bios::kLeft:
      case bios::kCtrlLeft:
      case bios::kShiftTab:
        move([] { current = current - 4 < 0 ? kLast : current - 4; }, -1);
        break;
      case bios::kPgUp:
        move([] { current = 0; }, 1);
        break;
      case bios::kPgDn:
        move([] { current = kLast; }, -1);
        break;
      case bios::kSpace:
        the_puzzle.take_back(current);
        aid.changed(before);
        break;
      default: {
        if (const int letter = bios::letter_of(key); letter >= 0) {
          the_puzzle.assign(current, static_cast<char>('A' + letter));
          aid.changed(before);
        } else if (!aid.key(key, current)) {
          continue;  // nothing changed: nothing to draw
        }
        break;
      }
    }
    show(aid);
  }
}
