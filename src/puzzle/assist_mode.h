// The assist mode as one object: the solving screen's aid, and everything the mode keeps
// beside the screen (the resume asked for, the solve file kept, its notices, the word list) in
// one state that a reset puts back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/pc.h"
#include "puzzle/assist.h"
#include "puzzle/assist_patterns.h"
#include "puzzle/solving_aid.h"
#include "puzzlemaker/puzzlemaker.h"
#include "solvefile/solvefile.h"
#include "words/word_list.h"

// How long either notice of the mode stays when no key ends it: about two seconds.
constexpr std::uint64_t kNoticeTicks = 36;

class AssistMode final : public SolvingAid {
 public:
  // --- The run ---
  void reset();
  void note_argument(const char* arg);
  void resume_or_exit();
  bool resume_pending() const { return state_.pending.has_value() || state_.made_pending; }
  // A puzzle to solve asked for on the command line (assist_puzzle.cpp): /N, /N=K1 to /N=K4,
  // /N=P, /D, /D=DATE, /P=ID; `typed` is the argument before it was upper-cased.
  void note_puzzle_argument(const char* arg, const char* typed);
  // Makes the puzzle asked for and puts it in the quote buffer for the first solving screen (a
  // puzzle of the day or a shared one with a kept solve takes that up), or ends the run with
  // status 1 and a message. Nothing without such an argument, or when a resume wins.
  void start_puzzle_or_exit();
  void set_fortune_folder(std::string path) { state_.fortune_folder = std::move(path); }
  const puzzlemaker::MadePuzzle* made_puzzle() const {
    return state_.made ? &*state_.made : nullptr;
  }
  void keep_solve_now() noexcept;
  void set_word_list_path(std::string path);
  words::WordList& word_list();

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
  void covering(bool begins) override;

 private:
  // What the command line asked to solve.
  struct PuzzleRequest {
    enum class What { kNone, kNew, kDay, kShared } what = What::kNone;
    puzzlemaker::Kind kind = puzzlemaker::Kind::kAristocrat;
    std::optional<puzzlemaker::Date> day;  // /D=DATE; today without one
    std::string id;                        // /P=ID
    std::string refused;                   // an argument of these that names no puzzle
  };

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
    // What the file holds, as a fingerprint of the solve, and where; empty when nothing is kept.
    std::string kept, kept_path;
    std::optional<pc::Nanos> last_write;
    std::optional<pc::Nanos> changed_since;  // the oldest change the file does not hold yet
    std::optional<pc::Nanos> write_due;      // when that change is to be written, if no key comes
    bool failure_shown = false;              // since the last write that succeeded
    // While a window covers the quote (F1, F7's description, F10's editor) the assignments may
    // be undone for the while; what is kept then are those of the last key wait.
    bool covered = false;
    Assignments letters_at_wait{};
    // The two notices, each until a tick count: the solve not kept, over the tally box; a
    // letter taken from another, on the hint line.
    WINDOWPTR store_notice = nullptr;
    std::uint64_t store_notice_until = 0;
    bool move_notice = false;
    std::uint64_t move_notice_until = 0;
    // The pattern words' dictionary, read while the analysis window waits.
    std::string word_list_path = words::kDefaultPath;
    std::optional<words::WordList> word_list;
    // A puzzle the program made: asked for, then solved with its answer known and its solving
    // timed. The notices are decided when the letters change.
    PuzzleRequest request;
    std::string fortune_folder = puzzlemaker::kFortuneFolder;
    std::optional<puzzlemaker::MadePuzzle> made;
    bool made_pending = false;  // in the quote buffer, for the first solving screen
    puzzlemaker::SolveClock clock{0};
    bool solved = false;
    Assignments letters_watched{};
    bool all_assigned = false;  // every tallied letter had a capital when they last changed
    bool solved_shown = false;  // the hint line tells the time the puzzle took
    bool hint_wide = false;     // a notice or that line is wider than the plain hint
  };

  // The solve file (assist_keeping.cpp).
  const std::string& quote_file();
  Assignments kept_letters() const;
  std::string fingerprint();
  SolveRecord current_solve();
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
  void show_store_notice(const std::string& problem);
  void close_store_notice();

  // The screen's helps (assist_mode.cpp).
  bool mouse(const pc::MouseEvent& event, int& current);
  void hold_move_notice();
  void end_move_notice();
  void show_move_notice(const cryptoquote::MovedLetter& move);

  // Made puzzles on the solving screen (assist_puzzle.cpp).
  void open_puzzle(const SolveRecord* taken);
  void puzzle_key();
  void close_puzzle();
  void puzzle_edited();
  void watch_letters();
  void fill_puzzle_record(SolveRecord& r) const;
  void show_hint_notice(const std::string& text);
  void put_back_hint_line();

  State state_;
};

// The mode of this run.
AssistMode& the_assist_mode();
