// The assist mode as the solving screen's aid: the current letter highlighted, F2's analysis and
// pattern words, F4's key, quicker movement (End, / or Alt with a letter, the mouse), Backspace's
// undo with a notice of a letter taken from another, F7 and F10 keeping the letters, and the
// solve kept for /R.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "puzzle/assist.h"
#include "puzzle/quote_view.h"
#include "puzzle/solving_aid.h"
#include "puzzle/tally_layout.h"
#include "quotefile/quotefile.h"

namespace {

// The quote window's interior, on the screen: rows 0 to 6 on interior rows 1 to 7.
constexpr int kQuoteTop = 5 + 1, kQuoteLeft = 7;
constexpr int kNoticeTicks = 36;  // about two seconds
constexpr int kSlash = '/';

// The next tallied letter after `current` that holds no assignment, wrapping round; `current`
// when there is none.
int next_unassigned(int current) {
  for (int step = 1; step <= kLetterCount; ++step) {
    const int l = (current + step) % kLetterCount;
    if (abcs[l] != 0 && abc[l] == ' ') return l;
  }
  return current;
}

class AssistMode final : public SolvingAid {
 public:
  void reset() { notice_ = false; }

  int opened(int current) override {
    reset();
    the_puzzle.clear_history();
    kit::set_mouse_reporting(true);
    return take_up_assignments().value_or(current);
  }

  void closed() override {
    reset();
    kit::set_mouse_reporting(false);
    end_solve_keeping();
  }

  // '/' and a letter go to that letter's entry before the screen sees the letter, which it would
  // assign; '/' and any other key is that key.
  int next_key(int& current) override {
    for (bool slash = false;;) {
      if (slash) hold_notice();  // the letter after / may be long in coming
      const pc::Input input = kit::read_input();
      if (input.kind == pc::Input::Kind::kMouse && mouse(input.mouse, current)) return kActed;
      if (!input.is_key()) continue;
      if (slash) {
        if (const int letter = bios::letter_of(input.key); letter >= 0) {
          go_to(letter, current);
          return kActed;
        }
      } else if (bios::char_of(input.key) == kSlash) {
        slash = true;
        continue;
      }
      return input.key;
    }
  }

  void waiting(int current) override {
    if (notice_) pc::present();
    save_solve_when_waiting(current);
    hold_notice();
  }

  bool key(int key, int& current) override {
    if (const int letter = bios::alt_letter_of(key); letter >= 0) {
      go_to(letter, current);
      return true;
    }
    switch (key) {
      case bios::function_key(2):
        show_analysis();
        return true;
      case bios::function_key(4):
        show_key_window(the_puzzle.assignments());
        return true;
      case bios::kEnd:
        current = next_unassigned(current);
        return true;
      case bios::kBackspace:
        end_notice();
        the_puzzle.undo_change();
        return true;
      default:
        return false;
    }
  }

  void changed(const Assignments& before) override {
    the_puzzle.record_change(before);
    notice_a_move(before, the_puzzle.assignments());
  }

  // F7 saves the quote as typed while the screen goes on showing it solved: the buffer holds the
  // typed text only for the save, and nothing draws the quote meanwhile.
  bool save() override {
    end_notice();
    char solved[kQuoteRows][kRowSize], typed[kQuoteRows][kRowSize];
    std::memcpy(solved, quote, sizeof quote);
    the_puzzle.typed_quote(typed);
    std::memcpy(quote, typed, sizeof quote);
    save_quote();
    std::memcpy(quote, solved, sizeof quote);
    forget_quote_file();
    return true;
  }

  // The letters of cipher letters that still occur come back, and the history goes on; a cipher
  // letter the quote no longer holds loses its letter, in the history too, where a step that
  // then changes nothing goes, so that every Backspace still undoes something.
  void edited(const Assignments& before) override {
    notice_ = false;  // the screen's hint line is written afresh
    auto keep_occurring = [](Assignments a) {
      for (int l = 0; l < kLetterCount; ++l)
        if (abcs[l] == 0) a[l] = ' ';
      return a;
    };
    const Assignments now = keep_occurring(before);
    std::deque<Assignments> kept;
    for (const Assignments& step : the_puzzle.history) {
      const Assignments a = keep_occurring(step);
      if (kept.empty() || kept.back() != a) kept.push_back(a);
    }
    if (!kept.empty() && kept.back() == now) kept.pop_back();
    the_puzzle.history = std::move(kept);
    the_puzzle.set_assignments(now);
  }

  int highlight(int current) const override { return current; }

  void covering(bool begins) override { solve_covered(begins); }

 private:
  // A press on a letter entry of the tally or on a letter of the quote selects that cipher
  // letter; the wheel moves the tally cursor as Down and Up do.
  bool mouse(const pc::MouseEvent& event, int& current) {
    using Action = pc::MouseEvent::Action;
    switch (event.action) {
      case Action::kWheelDown:
        current = the_puzzle.next_tallied(current, 1);
        return true;
      case Action::kWheelUp:
        current = the_puzzle.next_tallied(current, -1);
        return true;
      case Action::kPress: {
        if (event.button != pc::MouseEvent::Button::kLeft) return false;
        const int letter = letter_at(event.row, event.col);
        if (letter < 0 || abcs[letter] == 0) return false;
        current = letter;
        return true;
      }
      case Action::kRelease:
        return false;
    }
    return false;
  }

  void go_to(int letter, int& current) const {
    if (abcs[letter] != 0) current = letter;
  }

  // The notice stays its time, or until the next key comes: one wait for either.
  void hold_notice() {
    if (!notice_) return;
    if (!kit::input_waiting()) pc::wait_for_tick(notice_end_, true);
    if (pc::tick_count() >= notice_end_) end_notice();
  }

  void end_notice() {
    if (!notice_) return;
    notice_ = false;
    wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, kSolveHint);
  }

  // The capital that changed hands between two cipher letters in this step, if one did, told
  // on the hint line with a bell.
  void notice_a_move(const Assignments& before, const Assignments& after) {
    for (int from = 0; from < kLetterCount; ++from) {
      const char p = before[from];
      if (p == ' ' || after[from] == p) continue;
      for (int to = 0; to < kLetterCount; ++to)
        if (to != from && after[to] == p && before[to] != p) show_notice(p, from, to);
    }
  }

  void show_notice(char capital, int from, int to) {
    char text[64];
    std::snprintf(text, sizeof text, " %c moved from %c to %c. Backspace undoes it.", capital,
                  'a' + from, 'a' + to);
    std::string line = text;
    line.resize(std::strlen(kSolveHint), ' ');
    wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, line.c_str());
    pc::sound_bell();
    notice_ = true;
    notice_end_ = pc::tick_count() + kNoticeTicks;
  }

  // The cipher letter under a cell of the tally box or of the quote, or -1.
  static int letter_at(int row, int col) {
    const int entry = tally::letter_at(row, col);
    if (entry >= 0) return entry;
    const int r = row - kQuoteTop, k = col - kQuoteLeft;
    if (r < 0 || r >= kQuoteLines || k < kFirstCell || k > kLastCell) return -1;
    if (k >= the_puzzle.row_end(r)) return -1;
    const char c = quote[r][k];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return the_puzzle.holder_of(c);
    return -1;
  }

  bool notice_ = false;
  std::uint64_t notice_end_ = 0;
};

AssistMode g_assist;

}  // namespace

void reset_assist_aid() { g_assist.reset(); }

SolvingAid& solving_aid() {
  static SolvingAid plain;
  if (assist_mode) return g_assist;
  return plain;
}
