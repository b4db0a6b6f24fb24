// The assist mode as the solving screen's aid: the current letter highlighted, F2's analysis and
// pattern words, F4's key, F5's pencil view and tentative capitals, quicker movement (End, / or
// Alt with a letter, the mouse), Backspace's undo with a notice of a letter taken from another,
// F7 and F10 keeping the letters, and the solve kept for /R.
#include "puzzle/assist_mode.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "puzzle/puzzle.h"
#include "puzzle/quote_layout.h"
#include "puzzle/tally_layout.h"
#include "quotefile/quotefile.h"
#include "words/word_list.h"

bool assist_mode = false;

namespace {

constexpr int kSlash = '/';
// The hint line from the hint to the quote window's right edge.
constexpr std::size_t kHintRoom = quote_layout::kWidth - kSolveHintCol;

// The cipher letter under a cell of the tally box or of the quote, or -1.
int letter_at(int row, int col) {
  const int entry = tally::letter_at(row, col);
  if (entry >= 0) return entry;
  const int r = quote_layout::line_at(row), k = quote_layout::column_at(col);
  if (r < 0 || k < kFirstCell || k > kLastCell) return -1;
  if (k >= the_puzzle.row_end(r)) return -1;
  const char c = quote[r][k];
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return the_puzzle.holder_of(c);
  return -1;
}

void go_to(int letter, int& current) {
  if (abcs[letter] != 0) current = letter;
}

}  // namespace

void AssistMode::reset() {
  state_ = State{};
  reset_solvefile_state();
}

void AssistMode::set_word_lists(std::vector<std::string> paths) {
  state_.word_lists = std::move(paths);
  state_.words.reset();
}

// Debian's three lists ranked where any is installed, else the system's one list.
workbench::RankedWords& AssistMode::word_list() {
  if (!state_.words) {
    std::vector<std::string> paths = state_.word_lists;
    if (paths.empty()) {
      for (const char* tier : workbench::kTierPaths)
        if (access(tier, R_OK) == 0)
          paths.assign(workbench::kTierPaths.begin(), workbench::kTierPaths.end());
      if (paths.empty()) paths.emplace_back(words::kDefaultPath);
    }
    state_.words.emplace(std::move(paths));
  }
  return *state_.words;
}

workbench::LetterSet AssistMode::in_quote() const {
  workbench::LetterSet set;
  for (int l = 0; l < kLetterCount; ++l)
    if (abcs[l] > 0) set.insert(l);
  return set;
}

// The partners and tentative marks that still agree with the quote and its assignments.
void AssistMode::keep_pencil_work() {
  const Assignments letters = the_puzzle.assignments();
  state_.tentative = workbench::reconcile(state_.tentative, letters);
  state_.absent.reconcile(in_quote(), letters);
}

int AssistMode::opened(int current) {
  state_.move_notice = false;
  state_.replay.reset();
  state_.typed_letter.reset();
  the_puzzle.clear_history();
  kit::set_mouse_reporting(true);
  const int start = take_up_assignments().value_or(current);
  if (state_.apart && !state_.apart_told) {
    show_hint_notice(kOpenElsewhereNotice);
    state_.apart_told = true;
  }
  return start;
}

void AssistMode::closed() {
  state_.move_notice = false;
  state_.pencil.close();
  state_.pencil_hidden = false;
  kit::set_mouse_reporting(false);
  end_solve_keeping();
}

// '/' and a letter go to that letter's entry before the screen sees the letter, which it would
// assign; '/' and any other key is that key. The key that closed F2's or F4's window comes
// first. Esc puts the pencil view away rather than ending the run.
int AssistMode::next_key(int& current) {
  for (bool slash = false;;) {
    int key = 0;
    if (state_.replay && !slash) {
      key = *state_.replay;
      state_.replay.reset();
    } else {
      if (slash) hold_move_notice();  // the letter after / may be long in coming
      const pc::Input input = kit::read_input();
      if (input.kind == pc::Input::Kind::kMouse && mouse(input.mouse, current)) return kActed;
      if (!input.is_key()) continue;
      key = input.key;
    }
    if (slash) {
      if (const int letter = bios::letter_of(key); letter >= 0) {
        go_to(letter, current);
        return kActed;
      }
    } else if (bios::char_of(key) == kSlash) {
      slash = true;
      continue;
    }
    if (key == bios::kEsc && state_.pencil.is_open()) {
      state_.pencil.close();
      return kActed;
    }
    note_key(key, current);
    return key;
  }
}

// A letter the screen is about to assign: a capital marks the assignment tentative, a small
// letter makes it sure.
void AssistMode::note_key(int key, int current) {
  state_.typed_letter.reset();
  const int ch = bios::char_of(key);
  if (bios::letter_of(key) >= 0) state_.typed_letter.emplace(current, ch >= 'A' && ch <= 'Z');
}

// The pencil view first: the screen's drawing may have raised the quote window over it.
void AssistMode::waiting(int current) {
  state_.pencil.show(current, state_.tentative.bits());
  save_solve_when_waiting(current);
  if (state_.move_notice) pc::present();
  hold_move_notice();
}

// The pencil view goes while another window covers the quote (F1, F10's editor), and comes back
// with the quote as it then is.
void AssistMode::covering(bool begins) {
  take_cover(begins);
  if (begins && state_.pencil.is_open()) {
    state_.pencil.close();
    state_.pencil_hidden = true;
  } else if (!begins && state_.pencil_hidden) {
    state_.pencil_hidden = false;
    state_.pencil.open();
  }
}

// Esc only closes a window, and Home, which leaves the screen, too; the window's own key
// closes it without opening it again. Every other key acts as well.
void AssistMode::replay_closing_key(int closing, int own) {
  if (closing != bios::kEsc && closing != bios::kHome && closing != own) state_.replay = closing;
}

bool AssistMode::key(int key, int& current) {
  if (const int letter = bios::alt_letter_of(key); letter >= 0) {
    go_to(letter, current);
    return true;
  }
  switch (key) {
    case bios::function_key(2):
      replay_closing_key(show_analysis(), key);
      return true;
    case bios::function_key(4):
      replay_closing_key(
          show_key_window(the_puzzle.assignments(), in_quote(), state_.absent, state_.tentative),
          key);
      return true;
    case bios::function_key(5):
      if (state_.pencil.is_open())
        state_.pencil.close();
      else
        state_.pencil.open();
      return true;
    case bios::kEnd:
      current = the_puzzle.next_unassigned(current);
      return true;
    case bios::kBackspace:
      end_move_notice();
      the_puzzle.undo_change();
      keep_pencil_work();
      return true;
    default:
      return false;
  }
}

void AssistMode::changed(const Assignments& before) {
  the_puzzle.record_change(before);
  if (state_.typed_letter) {
    const auto [letter, tentative] = *state_.typed_letter;
    state_.typed_letter.reset();
    if (tentative)
      state_.tentative.insert(letter);
    else
      state_.tentative.erase(letter);
  }
  keep_pencil_work();
  if (auto move = cryptoquote::moved_letter(before, the_puzzle.assignments()))
    show_move_notice(*move);
}

// F7 saves the quote as typed while the screen goes on showing it solved: a copy with every
// letter undone is saved, and the name and description it was given come back.
bool AssistMode::save() {
  end_move_notice();
  cryptoquote::Puzzle typed = the_puzzle;
  typed.clear_assignments();
  const int code = save_quote(typed);
  the_puzzle.take_file_details(typed);
  state_.file_known = false;  // F7 may have given the quote a file: looked up at the next save
  // A file that a kept solve named is replaced only while it is a quote file.
  const std::string& refused = refused_quote_file();
  if (code == 0 && !refused.empty()) {
    const std::string saved_as = std::string(" saved as ") + quote_name + ".";
    show_hint_notice(fitting_notice(
        {" " + refused + " is no quote file:" + saved_as, " That is no quote file:" + saved_as},
        kHintRoom));
  }
  return true;
}

void AssistMode::edited(const Assignments& before) {
  state_.move_notice = false;  // the screen's hint line is written afresh
  the_puzzle.keep_after_edit(before);
  keep_pencil_work();
}

// A press on a letter entry of the tally or on a letter of the quote selects that cipher
// letter; the wheel moves the tally cursor as Down and Up do.
bool AssistMode::mouse(const pc::MouseEvent& event, int& current) {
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
      // Over the quote the pencil view, while it is open, tells the letter.
      const int letter = state_.pencil.is_open()
                             ? std::max(state_.pencil.letter_at(event.row, event.col),
                                        tally::letter_at(event.row, event.col))
                             : letter_at(event.row, event.col);
      if (letter < 0 || abcs[letter] == 0) return false;
      current = letter;
      return true;
    }
    case Action::kRelease:
      return false;
  }
  return false;
}

// The notice stays its time, or until the next key comes: one wait for either.
void AssistMode::hold_move_notice() {
  if (!state_.move_notice) return;
  if (!kit::input_waiting()) pc::wait_for_tick(state_.move_notice_until, true);
  if (pc::tick_count() >= state_.move_notice_until) end_move_notice();
}

void AssistMode::end_move_notice() {
  if (!state_.move_notice) return;
  state_.move_notice = false;
  std::string hint = kSolveHint;
  hint.resize(std::max(hint.size(), state_.move_notice_width), ' ');
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, hint.c_str());
}

// Told on the hint line with a bell.
void AssistMode::show_move_notice(const cryptoquote::MovedLetter& move) {
  char text[64];
  std::snprintf(text, sizeof text, " %c moved from %c to %c. Backspace undoes it.", move.capital,
                'a' + move.from, 'a' + move.to);
  show_hint_notice(text);
  pc::sound_bell();
}

// In the hint's place, as wide as the hint at least, for about two seconds.
void AssistMode::show_hint_notice(const std::string& text) {
  std::string line = text.substr(0, kHintRoom);
  const std::size_t width = std::max(
      {line.size(), std::strlen(kSolveHint), state_.move_notice ? state_.move_notice_width : 0});
  line.resize(width, ' ');
  wn_puts(quote_wn, kSolveHintRow, kSolveHintCol, line.c_str());
  state_.move_notice = true;
  state_.move_notice_until = pc::tick_count() + kNoticeTicks;
  state_.move_notice_width = width;
}

AssistMode& the_assist_mode() {
  static AssistMode mode;
  return mode;
}

SolvingAid& solving_aid() {
  static SolvingAid plain;
  if (assist_mode) return the_assist_mode();
  return plain;
}

void reset_assist() {
  assist_mode = false;
  the_puzzle.clear_history();
  the_assist_mode().reset();
}

void note_assist_argument(const char* arg) { the_assist_mode().note_argument(arg); }
void resume_or_exit() { the_assist_mode().resume_or_exit(); }
bool resume_pending() { return the_assist_mode().resume_pending(); }
void keep_solve_now() noexcept { the_assist_mode().keep_solve_now(); }
std::size_t history_size() { return the_puzzle.history.size(); }
void set_word_lists(std::vector<std::string> paths) {
  the_assist_mode().set_word_lists(std::move(paths));
}
void set_word_list_path(std::string path) { set_word_lists({std::move(path)}); }
workbench::RankedWords& word_list() { return the_assist_mode().word_list(); }
