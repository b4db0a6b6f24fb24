// The solving screen: the cursor moves over the tally box, and a typed letter is assigned to
// the cipher letter under it throughout the quote.
#include <cstring>

#include "help/help.h"
#include "puzzle/assist.h"
#include "puzzle/puzzle.h"
#include "quotefile/quotefile.h"

namespace {

constexpr const char* kTitle = "<      Solve Quote     >";
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kLast = kLetterCount - 1;
constexpr int kRowsPerColumn = 4;

int current;  // index of the cipher letter under the cursor

int entry_row(int letter) { return letter % kRowsPerColumn; }
int assignment_col(int letter) { return 9 * (letter / kRowsPerColumn) + 6; }

bool any_tallied() {
  for (int count : abcs)
    if (count != 0) return true;
  return false;
}

void step_forward() { current = current == kLast ? 0 : current + 1; }
void step_back() { current = current == 0 ? kLast : current - 1; }
void forward_until_tallied() {
  while (abcs[current] == 0) step_forward();
}
void back_until_tallied() {
  while (abcs[current] == 0) step_back();
}

void show_solving_screen() {
  wn_sync(quote_wn, 0);
  wn_title(quote_wn, kTitle);
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, kSolveHint);
  wn_activate(abc_wn);
  wn_sync(abc_wn, 1);
}

void print_slot(int letter, char ch) {
  wn_locate(abc_wn, entry_row(letter), assignment_col(letter));
  wn_printf(abc_wn, "%c", ch);
}

// Takes the capital away from the cipher letter that holds it.
void unassign(int letter) {
  change_quote(abc[letter], static_cast<signed char>('a' + letter));
  abc[letter] = ' ';
  print_slot(letter, ' ');
}

void assign(char p) {
  wn_printf(abc_wn, "%c", p);
  if (abc[current] != ' ') {
    change_quote(abc[current], static_cast<signed char>('a' + current));
    int holder = seek_char(abc, p, 0);
    if (error_code == 0) unassign(holder);
    abc[current] = p;
  }
  for (int x = 0; x < kLetterCount; ++x)
    if (abc[x] == p) unassign(x);
  abc[current] = p;
  change_quote(static_cast<signed char>('a' + current), p);
}

void undo_current() {
  if (abc[current] == ' ') return;
  change_quote(abc[current], static_cast<signed char>('a' + current));
  abc[current] = ' ';
  wn_printf(abc_wn, " ");
  redraw_quote();
}

void re_edit() {
  clear_quote();
  enter_quote();
  show_solving_screen();
  v_sctype(1, 6, 8);
}

// After every key: the cursor rests on the current assignment column, and the strip shows the
// letters no cipher letter holds.
void end_of_key() {
  print_slot(current, abc[current]);
  wn_locate(abc_wn, entry_row(current), assignment_col(current));
  std::strcpy(abc_letters, kAlphabet);
  for (int l = 0; l < kLetterCount; ++l)
    if (abc[l] >= 'A' && abc[l] <= 'Z') abc_letters[abc[l] - 'A'] = ' ';
  wn_puts(letters, 0, 2, abc_letters);
}

// Movement searches for a tallied letter; a quote left without letters has none to find.
void move(void (*jump)(), void (*search)()) {
  if (!any_tallied()) return;
  jump();
  search();
}

}  // namespace

int solve_quote() {
  std::strcpy(abc_letters, kAlphabet);
  show_solving_screen();
  letters = wn_open(kNoFramePage, 23, 25, 30, 1, 0x31, 0x31);
  wn_sync(letters, 0);  // the cursor belongs to the tally box
  wn_puts(letters, 0, 2, abc_letters);
  std::memset(abc, ' ', kLetterCount);
  for (auto& row : quote) row[kRowTerminator] = '\0';
  v_sctype(1, 6, 8);
  current = 0;
  if (any_tallied()) forward_until_tallied();
  if (assist_mode) {
    current = assist_solve_start(current);
    end_of_key();
    assist_end_of_key(current);
  } else {
    print_slot(current, abc[current]);
    wn_locate(abc_wn, entry_row(current), assignment_col(current));
  }

  for (;;) {
    if (assist_mode) assist_before_wait(current);
    int key = v_getch();
    const Assignments before = current_assignments();
    if (assist_mode && assist_key(key, current)) {
      end_of_key();
      assist_end_of_key(current);
      continue;
    }
    switch (key) {
      case bios::kEsc:
        if (assist_mode) assist_solve_end();
        wn_close(letters);
        return kStageEnd;
      case bios::kHome:
        if (assist_mode) assist_solve_end();
        wn_close(letters);
        return kStageGoOn;
      case bios::kF1:
        helper();
        break;
      case bios::kF3:
        clear_quote();
        break;
      case bios::kF7:
        clear_quote();
        save_quote();
        break;
      case bios::kF10:
        re_edit();
        break;
      case bios::kDown:
        move(step_forward, forward_until_tallied);
        break;
      case bios::kUp:
        move(step_back, back_until_tallied);
        break;
      case bios::kRight:
      case bios::kCtrlRight:
      case bios::kTab:
        move([] { current = current + 4 > kLast ? 0 : current + 4; }, forward_until_tallied);
        break;
      case bios::kLeft:
      case bios::kCtrlLeft:
      case bios::kShiftTab:
        move([] { current = current - 4 < 0 ? kLast : current - 4; }, back_until_tallied);
        break;
      case bios::kPgUp:
        move([] { current = 0; }, forward_until_tallied);
        break;
      case bios::kPgDn:
        move([] { current = kLast; }, back_until_tallied);
        break;
      case bios::kSpace:
        redraw_quote();
        undo_current();
        break;
      default: {
        int ch = key & 0xFF;
        if (ch == 0) continue;  // keys without a character do nothing at all
        if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
        if (ch >= 'A' && ch <= 'Z') assign(static_cast<char>(ch));
        redraw_quote();
        break;
      }
    }
    if (assist_mode) assist_key_done(key, before);
    end_of_key();
    if (assist_mode) assist_end_of_key(current);
  }
}
