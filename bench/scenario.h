// What the benchmark does with each program, and what it collects.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.h"

namespace bench {

struct Options {
  std::string korvanex;
  std::string reference;
  int runs = 3;       // full sessions per program
  int starts = 20;    // extra start-ups per program
  int splashes = -1;  // runs of the opening splash; as many as sessions when negative
  int idle_seconds = 10;
  int quiet_ms = 20;
  bool trace = false;
  int one_core = -1;  // the CPU that the driver and both programs are bound to; none when negative
};

// Samples of one figure, for one program.
using Series = std::vector<double>;

struct Figures {
  std::map<std::string, Series> series;
  void add(const std::string& name, double value) { series[name].push_back(value); }
};

// A key of a scripted session: the bytes to send and the figure it counts towards.
struct ScriptKey {
  std::string bytes;
  std::string category;  // "type", "assign", "move", "undo", ...
};

class Bench {
 public:
  explicit Bench(Options options);
  ~Bench();
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // One start-up to the complete, waiting screen and out again.
  void start_up(bool korvanex);
  // One start-up of korvanex in a terminal that reports 10000 x 10000 (it draws from the top
  // left past any display's size, so the 80 x 25 libvterm screen shows it): time and memory.
  void huge_start_up();
  // One full session of each program: start-up, idle, scripted keys, peak memory.
  void sessions(bool korvanex_first);
  // One session of korvanex in the assist mode (/A): the same keys, the highlight following the
  // cursor and the solve file written after every change; stage "assist".
  void assist_session();
  // The assist mode's F2 pages for a seven-line quote, and its pattern words (PgDn past the
  // contacts) with Debian's word lists once they have been read; skipped when no list is
  // installed.
  void pattern_page();
  // The opening splash of `korvanex help`; skipped when no splash shows.
  void splash();
  // --solves and /R with 5,000 kept solves of 1,000 undo steps each, and with one (the files
  // are written at the first call): time and peak memory (kept_solves.cpp).
  void kept_solves();

  Figures korvanex;
  Figures reference;
  std::vector<std::string> notes;  // what could not be measured, and why

 private:
  std::unique_ptr<PtySession> launch(bool korvanex, const std::vector<std::string>& args);
  // Waits for the first complete screen; records the start-up figures.
  bool reach_ready(PtySession& session, bool korvanex);
  void run_script(PtySession& session, const std::vector<ScriptKey>& keys, Figures& into,
                  const std::string& stage);
  void finish(PtySession& session, Figures& into, const std::string& who);
  std::vector<ScriptKey> editor_script(PtySession& session) const;
  std::vector<ScriptKey> solve_script(PtySession& session) const;
  std::vector<ScriptKey> assist_keys_script(PtySession& session) const;

  Options options_;
  std::string work_dir_;
};

}  // namespace bench
