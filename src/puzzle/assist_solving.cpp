// The assist mode's part in the solving screen: small hooks that the plain screen calls only
// when the mode is on.
#include <cstdio>
#include <cstring>
#include <string>

#include "puzzle/assist.h"
#include "quotefile/quotefile.h"

namespace {

constexpr int kNoticeTicks = 36;  // about two seconds
constexpr int kSlash = '/';

bool g_slash = false;  // '/' typed: the next letter names the entry to go to
bool g_notice = false;
std::uint16_t g_notice_start = 0;

// The BIOS scan codes of the letter keys, a to z: Alt with a letter gives this and no character.
constexpr std::uint8_t kLetterScans[kLetterCount] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The letter of an Alt+letter code, or -1.
int alt_letter(int key) {
  if ((key & 0xFF) != 0) return -1;
  for (int l = 0; l < kLetterCount; ++l)
    if (kLetterScans[l] == key >> 8) return l;
  return -1;
}

// The letter of a character key, either case, or -1.
int typed_letter(int key) {
  const int ch = key & 0xFF;
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  return -1;
}

void go_to(int letter, int& current) {
  if (abcs[letter] != 0) current = letter;
}

// The next tallied letter after the current one that holds no assignment, wrapping round; the
// cursor stays when there is none.
void next_unassigned(int& current) {
  for (int step = 1; step <= kLetterCount; ++step) {
    const int l = (current + step) % kLetterCount;
    if (abcs[l] != 0 && abc[l] == ' ') {
      current = l;
      return;
    }
  }
}

void end_notice() {
  if (!g_notice) return;
  g_notice = false;
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, kSolveHint);
}

void show_notice(char capital, int from, int to) {
  char text[64];
  std::snprintf(text, sizeof text, " %c moved from %c to %c. Backspace undoes it.", capital,
                'a' + from, 'a' + to);
  std::string line = text;
  line.resize(std::strlen(kSolveHint), ' ');
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, line.c_str());
  pc::sound_bell();
  g_notice = true;
  g_notice_start = pc::tick_word();
}

// The capital that changed hands between cipher letters in this step, if one did.
void notice_a_move(const Assignments& before, const Assignments& after) {
  for (int from = 0; from < kLetterCount; ++from) {
    const char p = before[from];
    if (p == ' ' || after[from] == p) continue;
    for (int to = 0; to < kLetterCount; ++to)
      if (to != from && after[to] == p && before[to] != p) show_notice(p, from, to);
  }
}

// F7 saves the quote as typed while the screen keeps showing it solved: the buffer holds the
// typed text only for the save, and the quote window is not drawn meanwhile.
void save_keeping_the_screen() {
  char solved[kQuoteRows][kRowSize], typed[kQuoteRows][kRowSize];
  std::memcpy(solved, quote, sizeof quote);
  typed_quote(typed);
  std::memcpy(quote, typed, sizeof quote);
  save_quote();
  std::memcpy(quote, solved, sizeof quote);
  forget_quote_file();
}

}  // namespace

void reset_solving_hooks() {
  g_slash = false;
  g_notice = false;
}

int assist_solve_start(int current) {
  clear_history();
  g_slash = false;
  g_notice = false;
  auto resumed = take_up_assignments();
  if (!resumed) return current;
  redraw_quote();
  return *resumed;
}

bool assist_key(int key, int& current) {
  if (g_slash) {
    g_slash = false;
    const int letter = typed_letter(key);
    if (letter < 0) return false;  // not a letter: the key acts as it would have
    go_to(letter, current);
    return true;
  }
  if (const int letter = alt_letter(key); letter >= 0) {
    go_to(letter, current);
    return true;
  }
  switch (key) {
    case bios::function_key(2):
      show_analysis();
      return true;
    case bios::function_key(4):
      show_key_window(current_assignments());
      return true;
    case bios::kF7:
      save_keeping_the_screen();
      return true;
    case bios::kEnd:
      next_unassigned(current);
      return true;
    case bios::kBackspace:
      end_notice();
      undo_change();
      redraw_quote();
      return true;
    default:
      if ((key & 0xFF) == kSlash) {
        g_slash = true;
        return true;
      }
      return false;
  }
}

void assist_key_done(int key, const Assignments& before) {
  if (key == bios::kF10) {
    // The letters of cipher letters that still occur come back; the history goes on.
    end_notice();
    Assignments kept = before;
    for (int l = 0; l < kLetterCount; ++l)
      if (abcs[l] == 0) kept[l] = ' ';
    set_assignments(kept);
    redraw_quote();
    return;
  }
  if (key == bios::kF3) end_notice();
  record_change(before);
  notice_a_move(before, current_assignments());
}

void assist_end_of_key(int current) { draw_highlighted_quote(current); }

void assist_before_wait(int current) {
  if (!g_notice) {
    save_solve_when_waiting(current);
    return;
  }
  // The notice stays its time, or until the next key comes.
  pc::present();
  save_solve(current);
  while (g_notice && !pc::key_waiting()) {
    const std::uint16_t now = pc::tick_word();
    if (static_cast<std::uint16_t>(now - g_notice_start) >= kNoticeTicks) end_notice();
  }
}

void assist_solve_end() {
  g_slash = false;
  g_notice = false;
  redraw_quote();
}
