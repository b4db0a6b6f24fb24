// The assist mode's state: the mode itself, and the assignments and undo history of the puzzle
// core as the assist mode uses them.
#include "puzzle/assist.h"

// Holds the assist mode's flag and passes its reads and changes of assignments and undo steps on
// to the_puzzle, where they are kept.
bool assist_mode = false;

namespace assist_detail {
void reset_resume();
}

void reset_assist() {
  assist_mode = false;
  the_puzzle.clear_history();
  assist_detail::reset_resume();
  reset_assist_aid();
  forget_word_list();
}

Assignments current_assignments() { return the_puzzle.assignments(); }

void typed_quote(char rows[kQuoteRows][kRowSize]) { the_puzzle.typed_quote(rows); }

void set_assignments(const Assignments& wanted) { the_puzzle.set_assignments(wanted); }

void clear_history() { the_puzzle.clear_history(); }
void record_change(const Assignments& before) { the_puzzle.record_change(before); }

bool undo_change() { return the_puzzle.undo_change(); }

std::size_t history_size() { return the_puzzle.history.size(); }

std::vector<Assignments> recent_history(std::size_t limit) {
  const auto& history = the_puzzle.history;
  // Taking the smaller of the two keeps the start inside the history: with 3 steps, limit 2 starts
  // at the second and limit 5 at the first.
  auto from = history.end() - static_cast<std::ptrdiff_t>(std::min(limit, history.size()));
  return {from, history.end()};
}

void restore_history(const std::vector<Assignments>& steps) {
  // A list longer than kHistoryLimit loses its leading steps; an empty one empties the history.
  auto from =
      steps.end() - static_cast<std::ptrdiff_t>(std::min(cryptoquote::kHistoryLimit, steps.size()));
  the_puzzle.history.assign(from, steps.end());
}
