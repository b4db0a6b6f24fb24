// The assist mode's part in the solving screen: small hooks that the plain screen calls only
// when the mode is on.
#include "puzzle/assist.h"

int assist_solve_start(int current) {
  clear_history();
  auto resumed = take_up_assignments();
  if (!resumed) return current;
  redraw_quote();
  return *resumed;
}

bool assist_key(int key) {
  switch (key) {
    case bios::function_key(2):
      show_analysis();
      return true;
    case bios::kBackspace:
      undo_change();
      redraw_quote();
      return true;
    default:
      return false;
  }
}

void assist_key_done(int key, const Assignments& before) {
  if (key == bios::kF10) {
    clear_history();
    return;
  }
  if (key == bios::kF7) {
    // The file holds the quote as typed; the letters come back on the screen.
    set_assignments(before);
    redraw_quote();
    forget_quote_file();
    return;
  }
  record_change(before);
}

void assist_end_of_key(int current) { draw_highlighted_quote(current); }

void assist_before_wait(int current) { save_solve_when_waiting(current); }

void assist_solve_end() {
  end_solve_keeping();
  redraw_quote();
}
