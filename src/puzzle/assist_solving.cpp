// The assist mode as the solving screen's aid: the current letter highlighted, F2's analysis,
// Backspace's undo, F7 keeping the letters, the solve kept for /R, and the mouse.
#include "puzzle/assist.h"
#include "puzzle/quote_view.h"
#include "puzzle/solving_aid.h"
#include "puzzle/tally_layout.h"

namespace {

// The quote window's interior, on the screen: rows 0 to 6 on interior rows 1 to 7.
constexpr int kQuoteTop = 5 + 1, kQuoteLeft = 7;

class AssistMode final : public SolvingAid {
 public:
  int opened(int current) override {
    the_puzzle.clear_history();
    kit::set_mouse_reporting(true);
    return take_up_assignments().value_or(current);
  }

  void closed() override { kit::set_mouse_reporting(false); }

  int next_key(int& current) override {
    for (;;) {
      const pc::Input input = kit::read_input();
      if (input.is_key()) return input.key;
      if (input.kind == pc::Input::Kind::kMouse && mouse(input.mouse, current)) return kActed;
    }
  }

  void waiting(int current) override { save_solve_when_waiting(current); }

  bool key(int key, int& current) override {
    (void)current;
    switch (key) {
      case bios::function_key(2):
        show_analysis();
        return true;
      case bios::kBackspace:
        the_puzzle.undo_change();
        return true;
      default:
        return false;
    }
  }

  // A press on a letter entry of the tally or on a letter of the quote selects that cipher
  // letter; the wheel moves the tally cursor as Down and Up do.
  bool mouse(const pc::MouseEvent& event, int& current) override {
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

  void changed(const Assignments& before) override { the_puzzle.record_change(before); }

  void saved(const Assignments& before) override {
    // The file holds the quote as typed; the letters come back on the screen.
    the_puzzle.set_assignments(before);
    forget_quote_file();
  }

  void edited(const Assignments& before) override {
    (void)before;
    the_puzzle.clear_history();
  }

  int highlight(int current) const override { return current; }

 private:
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
};

}  // namespace

SolvingAid& solving_aid() {
  static SolvingAid plain;
  static AssistMode assist;
  if (assist_mode) return assist;
  return plain;
}
