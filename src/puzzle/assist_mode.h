// The assist mode as one object: the solving screen's aid, and everything the mode keeps
// beside the screen (the resume asked for, the solve file kept, its notices, the word list) in
// one state that a reset puts back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "puzzle/assist.h"
#include "puzzle/assist_patterns.h"
#include "puzzle/assist_pencil.h"
#include "puzzle/solving_aid.h"
#include "solvefile/solvefile.h"
#include "workbench/workbench.h"

// How long either notice of the mode stays when no key ends it: about two seconds.
constexpr std::uint64_t kNoticeTicks = 36;
// On the hint line when the solve taken up, or the quote's own solve file, is open in another run.
constexpr const char* kOpenElsewhereNotice = " Open in another run: kept as a new solve.";

class AssistMode final : public SolvingAid {
 public:
  // --- The run ---
  void reset();
  void note_argument(const char* arg);
  void resume_or_exit();
  bool resume_pending() const { return state_.pending.has_value(); }
  void keep_solve_now() noexcept;
  void set_word_lists(std::vector<std::string> paths);
  workbench::RankedWords& word_list();

  // --- The solving screen's aid ---
  int opened(int current) override;
  void closed() override;
  int next_key(int& current) override;
  void waiting(int current) override;
  bool key(int key, int& current) override;
  void changed(const Assignments& before) override;
  bool save() override;
  void edited(const Assignments& before) override;
  int highlight(int current) const override { return current; }
  std::uint32_t tentative() const override { return state_.tentative.bits(); }
  void covering(bool begins) override;

 private:
  struct State {
    // /R on the command line, and the solve it loaded until the solving screen takes it up.
    bool resume_requested = false;
    int resume_number = 1;  // as --solves numbers them, the newest 1
    std::optional<SolveRecord> pending;
    // The quote's file, looked up again only when the name changes.
    std::string file_of, file;
    bool file_known = false;
    // The solve in progress while the solving screen is open.
    bool solving = false;
    int cursor = 0;
    // What the file holds, as a fingerprint of the solve, and its name in the solves folder;
    // the name is empty while this run keeps no file. The lock makes the file this run's.
    std::string kept, kept_name;
    SolveLock lock;
    // The solve taken up is open in another run: its changes go to a new solve file beside it,
    // and the person is told once.
    bool apart = false;
    bool apart_told = false;
    std::optional<pc::Nanos> last_write;
    std::optional<pc::Nanos> changed_since;  // the oldest change the file does not hold yet
    std::optional<pc::Nanos> write_due;      // when that change is to be written, if no key comes
    bool failure_shown = false;              // since the last write that succeeded
    // While a window covers the quote (F1, F10's editor) the assignments may be undone and the
    // rows edited for the while; what is kept then is the solve as it was when the window came,
    // with the letters of the last key wait.
    bool covered = false;
    Assignments letters_at_wait{};
    std::optional<SolveRecord> covered_solve;
    std::string covered_fingerprint;
    // The two notices, each until a tick count: the solve not kept, over the tally box; on the
    // hint line a letter taken from another, or what became of the solve or of a save.
    WINDOWPTR store_notice = nullptr;
    std::uint64_t store_notice_until = 0;
    bool move_notice = false;  // the hint line's notice
    std::uint64_t move_notice_until = 0;
    std::size_t move_notice_width = 0;
    // The pattern words' word lists, the commonest first, read while the analysis window
    // waits; none named: Debian's three lists, or the system's list without them.
    std::vector<std::string> word_lists;
    std::optional<workbench::RankedWords> words;
    // The pencil work, kept with the solve: partners of cipher letters the quote lacks, and
    // the letters whose assignment is tentative (typed as a capital).
    workbench::AbsentPartners absent;
    workbench::TentativeMarks tentative;
    // A letter key on its way to the screen: the cipher letter it assigns to, and whether it
    // was typed as a capital.
    std::optional<std::pair<int, bool>> typed_letter;
    // The key that closed F2's or F4's window, for the screen to act on next.
    std::optional<int> replay;
    // F5's second display of the quote, and whether a covering window has put it away.
    PencilView pencil;
    bool pencil_hidden = false;
  };

  // The solve file (assist_keeping.cpp).
  const std::string& quote_file();
  Assignments kept_letters() const;
  std::string fingerprint();
  SolveRecord current_solve();
  std::optional<std::string> file_for(const SolveRecord& r);
  bool file_differs(const SolveRecord& r);
  bool write_now(const std::string& kept, bool may_show = true);
  pc::Nanos write_due(pc::Nanos at) const;
  bool worth_keeping() const;
  bool pending(const std::string& kept) const { return kept != state_.kept && worth_keeping(); }
  void arm();
  bool on_idle();
  void take_up(const SolveRecord& r);
  std::optional<int> take_up_assignments();
  void save_solve_when_waiting(int cursor);
  void end_solve_keeping();
  void show_store_notice(const StoreProblem& problem);
  void close_store_notice();
  void take_cover(bool begins);

  // The screen's helps (assist_mode.cpp).
  bool mouse(const pc::MouseEvent& event, int& current);
  void note_key(int key, int current);
  void replay_closing_key(int closing, int own);
  void keep_pencil_work();
  workbench::LetterSet in_quote() const;
  void hold_move_notice();
  void end_move_notice();
  void show_move_notice(const cryptoquote::MovedLetter& move);
  void show_hint_notice(const std::string& text);

  State state_;
};

// The first of `forms` that fits in `width` columns, else the last one cut to fit: a notice is
// said in full or in a shorter form, never cut off mid-word.
inline std::string fitting_notice(const std::vector<std::string>& forms, std::size_t width) {
  for (const std::string& form : forms)
    if (form.size() <= width) return form;
  return forms.empty() ? "" : forms.back().substr(0, width);
}

// The mode of this run.
AssistMode& the_assist_mode();
