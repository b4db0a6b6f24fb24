// Following the terminal's size: the curses screen sized from it, and the message shown while
// it is too small for the PC screen.
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "console/bios_keys.h"
#include "console/terminal_impl.h"

namespace console {

namespace {

TermSize terminal_size_now() {
  winsize size{};
  TermSize reported;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) reported = {size.ws_row, size.ws_col};
  return decide_size(reported, std::getenv("LINES"), std::getenv("COLUMNS"));
}

// An environment variable set for the life of this object, then put back as it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, int value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, std::to_string(value).c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

void TerminalConsole::Impl::open_screen() {
  terminal = terminal_size_now();
  const TermSize size = curses_size(terminal);
  {
    // curses takes its size from LINES and COLUMNS when told to use them, and from nowhere else
    // when the ioctl is off: never from terminfo's default, never larger than decided.
    ScopedEnv lines("LINES", size.rows);
    ScopedEnv columns("COLUMNS", size.cols);
    use_env(TRUE);
    use_tioctl(FALSE);
    curses = newterm(nullptr, stdout, stdin);
  }
  if (curses == nullptr) throw std::bad_alloc();  // its only failure once terminfo has the name
  set_term(curses);
  view = view_for(size);
}

void TerminalConsole::Impl::fit_terminal() {
  terminal = terminal_size_now();
  const TermSize size = curses_size(terminal);
  if (resize_term(size.rows, size.cols) != OK) throw std::bad_alloc();
  view = view_for(size);
}

void TerminalConsole::Impl::deliver(const std::vector<std::uint16_t>& codes, KeyQueue& keys) {
  if (view.fits) {
    keys.insert(keys.end(), codes.begin(), codes.end());
    return;
  }
  if (std::find(codes.begin(), codes.end(), bios::kEsc) != codes.end()) throw EndRequested{};
}

void TerminalConsole::Impl::draw_too_small() {
  shown_valid = false;
  werase(stdscr);
  const std::vector<std::string> lines = too_small_lines(terminal);
  const int first = (LINES - static_cast<int>(lines.size())) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int width = static_cast<int>(lines[i].size());
    mvwaddnstr(stdscr, first + static_cast<int>(i), (COLS - width) / 2, lines[i].c_str(), width);
  }
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace console
