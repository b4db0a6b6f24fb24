// The assist mode's tests: the screens of one quote opened, the mode on, the state directory
// in a scratch directory.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "program_fixture.h"
#include "puzzle/assist.h"

namespace assist_test {

namespace fs = std::filesystem;
constexpr int kStripRow = 23;

// XDG_STATE_HOME for the life of the object.
class StateHome {
 public:
  explicit StateHome(const fs::path& path) {
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
    setenv("XDG_STATE_HOME", path.c_str(), 1);
  }
  ~StateHome() {
    if (old_)
      setenv("XDG_STATE_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
  }

 private:
  std::optional<std::string> old_;
};

class AssistTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    assist_mode = true;
    clear_quote_rows();
  }

  void open_screens(int mode = 3) {
    v_smode(mode);
    wn_init();
    quote_wn = wn_open(800, quote_layout::kRow, quote_layout::kCol, quote_layout::kWidth,
                       quote_layout::kHeight, quote_layout::kAttr, quote_layout::kFrameAttr);
    display_abc_box();
  }

  void set_quote(int row, const char* text) {
    std::memcpy(&quote[row][1], text, std::strlen(text));
    len[row] = std::max(len[row], static_cast<int>(std::strlen(text)));
    count_abc();
  }

  // The solving screen over the scripted keys and a final Esc.
  int solve() {
    console.push(bios::kEsc);
    return solve_quote();
  }

  // The program's state as a new run finds it, the console attached again.
  void restart() {
    reset_program_state();
    kit::reset();
    pc::attach(console);
  }

  // A new run of the whole program with these arguments, the mode left to them.
  int rerun(std::vector<std::string> args) {
    restart();
    assist_mode = false;
    return run_program(std::move(args));
  }

  fs::path solves() const { return dir.path() / "state" / "korvanex" / "solves"; }
  // The options that end before the terminal, as the command line gives them.
  static std::optional<OptionOutcome> unix_options_of(std::vector<std::string> args) {
    args.insert(args.begin(), "korvanex");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return unix_options(static_cast<int>(argv.size()), argv.data(), false);
  }

  static std::string line(int n) { return screen_text(5 + n, 8, 64); }
  static std::string strip() { return screen_text(kStripRow, 27, 26); }
  // Per cell of quote line `n`, from column 1, `count` cells: H where the cell is highlighted.
  static std::string marks(int n, int count, int highlight) {
    std::string m;
    for (int c = 0; c < count; ++c) m += attr_at(5 + n, 8 + c) == highlight ? 'H' : '.';
    return m;
  }
  static char slot_shown(char letter) {
    int n = letter - 'a';
    return static_cast<char>(pc::video().cells[17 + n % 4][9 + 9 * (n / 4) + 6].ch);
  }

  ScratchDir dir;
  StateHome state{dir.path() / "state"};
};

}  // namespace assist_test
