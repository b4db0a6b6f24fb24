// The store of kept solves at scale: --solves and /R with 5,000 kept solves of 1,000 undo steps
// each, against one kept solve. The solve files are written here, in the format the program
// reads; the first --solves over them builds the store's summary index, and is timed apart.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "quote.h"
#include "scenario.h"

namespace bench {

namespace {

constexpr int kManySolves = 5000;
constexpr int kUndoSteps = 1000;
constexpr int kRowBytes = 69;
constexpr int kRows = 7;
constexpr int kListRuns = 10;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A kept solve of the benchmark's quote, made its own by a word spelling `n` in its last row.
std::array<std::string, kRows> rows_of(int n) {
  std::array<std::string, kRows> rows;
  for (int r = 0; r < kRows; ++r) {
    std::string text = r < static_cast<int>(kPlainLines.size()) ? cipher_line(kPlainLines[r]) : "";
    if (r == kRows - 1)
      for (char digit : std::to_string(n)) text += static_cast<char>('a' + (digit - '0'));
    std::string row = " " + text;
    row.resize(kRowBytes, ' ');
    rows[static_cast<std::size_t>(r)] = row;
  }
  return rows;
}

// The store's name for a quote's solve file: FNV-1a over its rows as typed.
std::string file_name_of(const std::array<std::string, kRows>& rows) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const std::string& row : rows)
    for (unsigned char c : row) {
      hash ^= c;
      hash *= 0x100000001b3u;
    }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::string solve_text(int n, const std::array<std::string, kRows>& rows) {
  std::string text = "KORVANEX SOLVE 2\nname " + quoted(std::string(11, ' ')) + "\nfile \"\"\n";
  text += "desc " + quoted("bench solve " + std::to_string(n)) + "\n";
  for (const std::string& row : rows) text += "row " + quoted(row) + "\n";
  text += "letters Q.......E..........T......\ncursor a\n";
  for (int step = 0; step < kUndoSteps; ++step)
    text +=
        step % 2 == 0 ? "undo Q.......E.................\n" : "undo ........E.................\n";
  return text;
}

void write_solves(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(std::filesystem::path(dir).parent_path(),
                               std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  for (int n = 1; n <= count; ++n) {
    const auto rows = rows_of(n);
    std::ofstream(dir + "/" + file_name_of(rows), std::ios::binary) << solve_text(n, rows);
  }
}

struct Ran {
  double ms = 0;
  long max_rss_kb = 0;
  int status = -1;
};

// `korvanex --solves`, its output thrown away: the wall time from fork to its end, and its peak
// resident set as the kernel accounts it.
Ran list_solves(const std::string& korvanex, const std::string& state) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(korvanex.c_str(), korvanex.c_str(), "--solves", static_cast<char*>(nullptr));
    _exit(127);
  }
  Ran ran;
  rusage usage{};
  int status = 0;
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    ran.ms = ms_between(start, Clock::now());
    ran.max_rss_kb = usage.ru_maxrss;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return ran;
}

}  // namespace

void Bench::kept_solves() {
  const std::string many = work_dir_ + "/many", one = work_dir_ + "/one";
  if (!std::filesystem::exists(many)) {
    write_solves(many + "/korvanex/solves", kManySolves);
    write_solves(one + "/korvanex/solves", 1);
    for (const std::string* state : {&many, &one}) {
      Ran built = list_solves(options_.korvanex, *state);
      if (built.status != 0) notes.push_back("kept solves: --solves failed on " + *state);
      korvanex.add(state == &many ? "solves.index_build_ms" : "solves.index_build_one_ms",
                   built.ms);
    }
  }
  for (int i = 0; i < kListRuns; ++i)
    for (const std::string* state : {&many, &one}) {
      Ran ran = list_solves(options_.korvanex, *state);
      const std::string which = state == &many ? "many" : "one";
      korvanex.add("solves.list_ms." + which, ran.ms);
      korvanex.add("solves.list_kb." + which, static_cast<double>(ran.max_rss_kb));
    }

  // /R to the solving screen of the newest solve, and out again.
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string kept_old = old ? old : "";
  for (const std::string* state : {&one, &many}) {
    const std::string which = state == &many ? "many" : "one";
    ::setenv("XDG_STATE_HOME", state->c_str(), 1);
    auto s = launch(true, {"/R"});
    auto ready = s->wait_for(
        [&] {
          auto [row, col] = s->cursor();
          return s->text_is(4, 28, U"<      Solve Quote     >") && row >= 17 && row <= 20;
        },
        5s);
    if (!ready || s->chunks().empty()) {
      notes.push_back("kept solves: /R showed no solving screen (" + which + ")");
      std::fprintf(stderr, "/R never showed the solving screen:\n%s", s->screen_text().c_str());
      continue;
    }
    korvanex.add("solves.resume_first_byte." + which,
                 ms_between(s->started(), s->chunks().front().at));
    s->drain(50ms);
    korvanex.add("solves.resume_kb." + which, static_cast<double>(s->sample().hwm_kb));
    s->send_and_settle(s->key_bytes(VTERM_KEY_ESCAPE), 0ms, 0ms);
    auto status = s->wait_exit(3s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
      notes.push_back("korvanex /R (" + which + "): did not end with status 0 after Esc");
  }
  ::setenv("XDG_STATE_HOME", kept_old.c_str(), 1);
}

}  // namespace bench
