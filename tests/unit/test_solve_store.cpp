// The solve store: its folders held from their first use, so a state folder swapped for a link
// afterwards reaches nothing outside; the summary index that --solves and /R read, which tells
// what the files say however they changed behind it; and the lock that keeps a solve to one run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "assist_fixture.h"
#include "quotefile_fixture.h"
#include "solvefile/solvefile.h"

namespace {

namespace fs = std::filesystem;
using assist_test::StateHome;
using quotefile_test::read_file;
using quotefile_test::write_file;

// A solve of a quote whose first row is `text`, with its first cipher letter given `capital`.
SolveRecord solve_of(const std::string& text, char capital = 'E') {
  SolveRecord r;
  r.name = "KORVANEX.001";
  r.desc = "about " + text;
  for (auto& row : r.rows) row = std::string(kRowTerminator, ' ');
  r.rows[0].replace(1, text.size(), text);
  r.letters.fill(' ');
  r.letters[static_cast<std::size_t>(text[0] - 'a')] = capital;
  return r;
}

std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) out[fs::relative(e.path(), dir).string()] = read_file(e.path());
  return out;
}

// --- Folders held ----------------------------------------------------------------------------

// How the state folder, in a parent that anyone may write to, is swapped after the first write.
struct SwapCase {
  const char* what;
  bool exchange;  // by one atomic exchange with a link, else renamed away and a link put there
};

std::ostream& operator<<(std::ostream& os, const SwapCase& c) { return os << c.what; }

class StoreSwapTest : public ::testing::TestWithParam<SwapCase> {
 protected:
  void SetUp() override {
    pc::attach(console);  // the store tells a console of the files it removes
    reset_solvefile_state();
    // The attacker's folder, laid out as the state folder is, so that a write by path would land.
    fs::create_directories("public/elsewhere/solves");
    fs::create_directories("public/elsewhere/locks");
    fs::permissions("public", fs::perms::all);
    write_file("public/elsewhere/solves/theirs", "theirs");
  }
  void TearDown() override { reset_solvefile_state(); }

  void swap() {
    if (GetParam().exchange) {
      fs::create_directory_symlink("elsewhere", "public/link");
      ASSERT_EQ(renameat2(AT_FDCWD, "public/link", AT_FDCWD, "public/korvanex", RENAME_EXCHANGE),
                0);
      fs::rename("public/link", "public/moved");
    } else {
      fs::rename("public/korvanex", "public/moved");
      fs::create_directory_symlink("elsewhere", "public/korvanex");
    }
  }

  console::HeadlessConsole console;
  ScratchDir dir;
  StateHome state{dir.path() / "public"};
};

TEST_P(StoreSwapTest, LaterWritesStayInTheFolderOpened) {
  const SolveRecord a = solve_of("uryyb"), b = solve_of("jbeyq");
  const std::string name_a = solve_name_for(a.rows), name_b = solve_name_for(b.rows);
  ASSERT_FALSE(write_kept_solve(name_a, a));
  swap();
  EXPECT_FALSE(write_kept_solve(name_a, solve_of("uryyb", 'H')));
  EXPECT_FALSE(write_kept_solve(name_b, b));
  SolveLock lock, beside;
  EXPECT_EQ(lock.take(name_b), SolveLock::Result::kTaken);
  EXPECT_EQ(beside.take_new_beside(name_b), name_b + ".2");
  EXPECT_EQ(kept_solves().size(), 2u);
  EXPECT_FALSE(remove_kept_solve(name_a));
  EXPECT_EQ(kept_solves().size(), 1u);
  lock.release();
  beside.release();

  EXPECT_EQ(files_under("public/elsewhere"),
            (std::map<std::string, std::string>{{"solves/theirs", "theirs"}}));
  const auto moved = files_under("public/moved");
  EXPECT_EQ(moved.count("solves/" + name_a), 0u);
  ASSERT_EQ(moved.count("solves/" + name_b), 1u);
  EXPECT_EQ(decode_solve(moved.at("solves/" + name_b))->desc, "about jbeyq");
  // A new run finds the link and refuses it.
  reset_solvefile_state();
  auto refused = open_solve_store();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text(), "the state folder is a link");
}

INSTANTIATE_TEST_SUITE_P(Swaps, StoreSwapTest,
                         ::testing::Values(SwapCase{"exchanged with a link", true},
                                           SwapCase{"renamed away and linked", false}));

// --- The summary index -----------------------------------------------------------------------

// What --solves should show, read from the files themselves: name, state and summary, newest first.
// A solve file's name: sixteen hex digits, and a number from 1 after a point for a second solve
// of the same quote.
bool is_solve_name(const std::string& name) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (name.size() < 16 || !std::all_of(name.begin(), name.begin() + 16, hex)) return false;
  if (name.size() == 16) return true;
  return name.size() >= 18 && name[16] == '.' && name[17] >= '1' && name[17] <= '9' &&
         std::all_of(name.begin() + 18, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> listed_from_files(const fs::path& solves) {
  struct Row {
    timespec changed;
    std::string name, text;
  };
  std::vector<Row> rows;
  for (const auto& e : fs::directory_iterator(solves)) {
    const std::string name = e.path().filename();
    if (!is_solve_name(name)) continue;
    struct stat st {};
    EXPECT_EQ(lstat(e.path().c_str(), &st), 0);
    std::string text;
    int line = 0;
    if (S_ISLNK(st.st_mode)) {
      text = "refused: the solve file is a link";
    } else if (auto r = decode_solve(read_file(e.path()), &line)) {
      text = "good: " + r->desc;
    } else {
      text = "damaged: line " + std::to_string(line);
    }
    rows.push_back({st.st_mtim, name, text});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
    if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
    return a.name < b.name;
  });
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(r.name + " " + r.text);
  return out;
}

std::string shown(const KeptSolve& k) {
  switch (k.state) {
    case KeptSolve::State::kGood:
      return k.name + " good: " + k.desc;
    case KeptSolve::State::kDamaged:
      return k.name + " damaged: line " + std::to_string(k.bad_line);
    case KeptSolve::State::kRefused:
      return k.name + " refused: " + k.refusal;
  }
  return "";
}

class SolveIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::attach(console);
    reset_solvefile_state();
  }
  void TearDown() override { reset_solvefile_state(); }

  fs::path solves() const { return dir.path() / "state" / "korvanex" / "solves"; }
  fs::path state_folder() const { return dir.path() / "state" / "korvanex"; }

  // kept_solves() and each kept_solve(n) against the files, in this run and in a new one.
  void expect_as_the_files_say(const std::string& when) {
    SCOPED_TRACE(when);
    for (bool new_run : {false, true}) {
      if (new_run) reset_solvefile_state();
      std::vector<std::string> listed;
      for (const KeptSolve& k : kept_solves()) listed.push_back(shown(k));
      EXPECT_EQ(listed, listed_from_files(solves())) << (new_run ? "a new run" : "this run");
      int count = 0;
      for (std::size_t n = 1; n <= listed.size(); ++n) {
        auto k = kept_solve(static_cast<int>(n), count);
        ASSERT_TRUE(k) << n;
        EXPECT_EQ(shown(*k), listed[n - 1]) << n;
      }
      EXPECT_FALSE(kept_solve(static_cast<int>(listed.size()) + 1, count));
      EXPECT_EQ(count, static_cast<int>(listed.size()));
    }
  }

  console::HeadlessConsole console;
  ScratchDir dir;
  StateHome state{dir.path() / "state"};
};

TEST_F(SolveIndexTest, TellsWhatTheFilesSayWhateverChangedBehindIt) {
  const char* quotes[] = {"uryyb", "jbeyq", "nopqr", "fghij"};
  for (const char* q : quotes) {
    const SolveRecord r = solve_of(q);
    ASSERT_FALSE(write_kept_solve(solve_name_for(r.rows), r));
  }
  expect_as_the_files_say("written by the store");

  const SolveRecord again = solve_of("jbeyq", 'H');
  ASSERT_FALSE(write_kept_solve(solve_name_for(again.rows), again));
  ASSERT_FALSE(remove_kept_solve(solve_name_for(solve_of("nopqr").rows)));
  expect_as_the_files_say("one written again and one removed");

  const fs::path uryyb = solves() / solve_name_for(solve_of("uryyb").rows);
  fs::remove(uryyb);
  fs::create_symlink("/etc/passwd", uryyb);
  write_file(solves() / "0123456789abcdef", "KORVANEX SOLVE 2\nname \"x\n");
  write_file(solves() / "0123456789abcdef.2", encode_solve(solve_of("zzzzz")));
  write_file(solves() / "not a solve file", "ignored");
  expect_as_the_files_say("a link, a damaged file and one more put there by hand");

  write_file(state_folder() / "solves.index", "KORVANEX SOLVE INDEX 1\nfolder 1 2\nnonsense\n");
  expect_as_the_files_say("the index damaged");
  std::string journal = read_file(state_folder() / "solves.journal");
  const SolveRecord last = solve_of("fghij", 'Q');
  ASSERT_FALSE(write_kept_solve(solve_name_for(last.rows), last));
  journal = read_file(state_folder() / "solves.journal");
  ASSERT_FALSE(journal.empty());
  write_file(state_folder() / "solves.journal", journal.substr(0, journal.size() - 5));
  expect_as_the_files_say("the journal cut short");

  // Many writes: the journal is folded into the index now and then, and stays short.
  for (int i = 0; i < 210; ++i)
    ASSERT_FALSE(write_kept_solve(solve_name_for(last.rows), solve_of("fghij", 'A' + i % 26)));
  journal = read_file(state_folder() / "solves.journal");
  EXPECT_LT(std::count(journal.begin(), journal.end(), '\n'), 200) << "folded";
  expect_as_the_files_say("after many writes");
}

// --- One run per solve -----------------------------------------------------------------------

TEST_F(SolveIndexTest, ALockKeepsASolveToOneRun) {
  const std::string own = solve_name_for(solve_of("uryyb").rows);
  SolveLock first, second;
  EXPECT_EQ(first.take(own), SolveLock::Result::kTaken);
  EXPECT_EQ(second.take(own), SolveLock::Result::kHeldElsewhere);
  // Beside it: a name that neither a kept solve nor another run has.
  write_file(solves() / (own + ".2"), encode_solve(solve_of("uryyb")));
  EXPECT_EQ(second.take_new_beside(own), own + ".3");
  SolveLock third;
  EXPECT_EQ(third.take_new_beside(own), own + ".4");
  first.release();
  EXPECT_EQ(second.take(own), SolveLock::Result::kTaken);
  // One a killed run left is removed when the index is built again; those held stay.
  write_file(state_folder() / "locks" / "0123456789abcdef", "");
  write_file(solves() / "0123456789abcdef", "put there by hand");
  kept_solves();
  EXPECT_FALSE(fs::exists(state_folder() / "locks" / "0123456789abcdef"));
  EXPECT_TRUE(fs::exists(state_folder() / "locks" / own));
  second.release();
  third.release();
  EXPECT_TRUE(fs::is_empty(state_folder() / "locks")) << "no lock file outlives its holder";
}

}  // namespace
