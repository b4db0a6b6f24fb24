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
    return take_up_assignments().value_or(current);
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

  bool click(int row, int col, int& current) override {
    const int letter = letter_at(row, col);
    if (letter < 0 || abcs[letter] == 0) return false;
    current = letter;
    return true;
  }

  void wheel(int notches, int& current) override {
    for (; notches > 0; --notches) current = the_puzzle.next_tallied(current, 1);
    for (; notches < 0; ++notches) current = the_puzzle.next_tallied(current, -1);
  }

  void changed(const Assignments& before) override { the_puzzle.record_change(before); }

  void saved(const Assignments& before) override {
    // The file holds the quote as typed; the letters come back on the screen.
    the_puzzle.set_assignments(before);
    forget_quote_file();
  }

  void edited() override { the_puzzle.clear_history(); }

  int highlight(int current) const override { return current; }

  void covering(bool begins) override { solve_covered(begins); }

  void closed() override { end_solve_keeping(); }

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
