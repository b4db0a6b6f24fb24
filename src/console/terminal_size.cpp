// Following the terminal's size: the curses screen sized from it, and the message shown while
// it is too small for the PC screen.
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "console/terminal_impl.h"
#include "pc/bios_keys.h"

namespace console {

namespace {

// curses reads its size again whenever it comes back from endwin(); with use_env on and the
// ioctl off it takes LINES and COLUMNS, and nothing else. They are kept at the size decided
// here while curses is in use, and put back as they were at the end.
class SizeVariable {
 public:
  explicit SizeVariable(const char* name) : name_(name) {}

  void set(int value) {
    if (!taken_) {
      original_.reset();
      if (const char* old = std::getenv(name_)) original_ = old;
      taken_ = true;
    }
    setenv(name_, std::to_string(value).c_str(), 1);
  }
  // The value as the user set it, whatever curses is being told meanwhile.
  const char* user_value() const {
    if (!taken_) return std::getenv(name_);
    return original_ ? original_->c_str() : nullptr;
  }
  void put_back() {
    if (!taken_) return;
    if (original_)
      setenv(name_, original_->c_str(), 1);
    else
      unsetenv(name_);
    taken_ = false;
  }

 private:
  const char* name_;
  std::optional<std::string> original_;
  bool taken_ = false;
};
SizeVariable g_lines("LINES");
SizeVariable g_columns("COLUMNS");

TermSize terminal_size_now() {
  winsize size{};
  TermSize reported;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) reported = {size.ws_row, size.ws_col};
  return decide_size(reported, g_lines.user_value(), g_columns.user_value());
}

void set_curses_size(TermSize size) {
  g_lines.set(size.rows);
  g_columns.set(size.cols);
}

}  // namespace

void TerminalConsole::Impl::open_screen() {
  terminal = terminal_size_now();
  const TermSize size = curses_size(terminal);
  // Never terminfo's default size, never larger than decided.
  set_curses_size(size);
  use_env(TRUE);
  use_tioctl(FALSE);
  errno = 0;
  curses = newterm(nullptr, stdout, stdin);
  if (curses == nullptr) {
    if (errno == ENOMEM) throw std::bad_alloc();
    throw TerminalSetupFailed("the terminal cannot be set up");
  }
  set_term(curses);
  view = view_for(size);
}

void TerminalConsole::Impl::fit_terminal() {
  terminal = terminal_size_now();
  const TermSize size = curses_size(terminal);
  set_curses_size(size);
  if (resize_term(size.rows, size.cols) != OK) throw std::bad_alloc();
  view = view_for(size);
}

void TerminalConsole::Impl::put_back_size_variables() {
  g_lines.put_back();
  g_columns.put_back();
}

bool TerminalConsole::Impl::deliver(std::uint16_t code, KeyQueue& keys) {
  if (view.fits) {
    keys.push_back(code);
    return true;
  }
  if (code == bios::kEsc) throw EndRequested{};
  return false;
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
