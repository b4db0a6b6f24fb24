#include "console/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/terminal_impl.h"
#include "console/terminal_signals.h"

namespace console {

namespace {

bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The environment's locale. When none is configured (C or POSIX), the terminal is taken to be
// UTF-8, as every terminal of today is, so that the PC's glyphs can be drawn.
bool use_environment_locale() {
  std::setlocale(LC_ALL, "");
  if (locale_is_utf8()) return true;
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
  return locale_is_utf8();
}

// The no-colour convention: set and not empty, it asks for no colours.
bool colours_refused() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

Nanos clock_nanos(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return std::chrono::seconds(ts.tv_sec) + Nanos(ts.tv_nsec);
}

// Local time of day now.
Nanos local_time_of_day() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
         std::chrono::seconds(local.tm_sec) + Nanos(ts.tv_nsec);
}

void define_colour_pairs(ColourDepth depth) {
  keep_palette();
  start_color();
  const PairColours normal = default_colours(depth);
  assume_default_colors(normal.fg, normal.bg);
  for (int pair = 1; pair < pair_count(depth); ++pair) {
    PairColours colours = pair_colours(pair, depth);
    init_extended_pair(pair, colours.fg, colours.bg);  // direct colours exceed a short
  }
}

}  // namespace

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}

TerminalConsole::~TerminalConsole() { restore(); }

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& error) {
  if (!isatty(STDIN_FILENO)) {
    error = "needs a terminal (standard input is not one)";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "needs a terminal (standard output is not one)";
    return nullptr;
  }
  const bool utf8 = use_environment_locale();
  auto info = probe_terminal(error);
  if (!info) return nullptr;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) {
    error = "cannot read the terminal's settings";
    return nullptr;
  }

  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  Impl& impl = *console->impl_;
  impl.info = std::move(*info);
  impl.saved_modes = modes;
  impl.depth = colours_refused() ? ColourDepth::kMono
                                 : depth_for(impl.info.colours, impl.info.pairs, impl.info.rgb);
  impl.utf8 = utf8;
  impl.clock_at_open = local_time_of_day();
  impl.monotonic_at_open = impl.monotonic();
  impl.install_signals();
  return console;
}

void TerminalConsole::start() {
  Impl& impl = *impl_;
  if (impl.started || impl.restored) return;
  impl.open_screen();
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // each update is completed; present() itself waits while keys are coming
  if (impl.depth != ColourDepth::kMono) define_colour_pairs(impl.depth);
  curs_set(0);
  // Until it has once left and re-entered program mode, ncurses flushes its output at every
  // cursor move; after this each update goes out in one write.
  endwin();
  doupdate();
  // From here a signal is left to the key wait, which can put the terminal back: the query
  // below may wait for its answer a while.
  term_signals::set_program_mode(true);
  impl.ask_meta_modes();
  impl.install_signals();  // the crash restore now puts the meta key modes back too
  // Curses never reads the terminal: the console decodes its bytes itself.
  impl.start_input();
  impl.meta_modes_on();
  impl.started = true;
  impl.shown_valid = false;
}

void TerminalConsole::Impl::install_signals() {
  term_signals::install(info.restore + std::string(kMouseOff) + std::string(kPasteOff) + meta.off,
                        saved_modes);
}

void TerminalConsole::restore() { impl_->restore(); }

void TerminalConsole::Impl::restore() {
  if (restored) return;
  restored = true;
  if (started) {
    input_modes_off();
    if (!isendwin()) endwin();
    write_all(STDOUT_FILENO,
              info.leave_blank + (underline_cursor ? info.shape_reset : "") + info.show_cursor);
    underline_cursor = false;
    put_back_size_variables();
  }
  set_input_modes(saved_modes);
  // Only now may a request to end act at once: until here it would leave the terminal half set.
  term_signals::set_program_mode(false);
}

void set_input_modes(const termios& modes) {
  while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

Nanos TerminalConsole::Impl::monotonic() const { return clock_nanos(CLOCK_MONOTONIC); }

void TerminalConsole::present(const ScreenMemory& screen) { impl_->show(screen, false); }

void TerminalConsole::present_frame(const ScreenMemory& screen) {
  impl_->show(screen, true);
  impl_->sleep_frame();
}

// The time of day at open(), carried on by the monotonic clock: waits never jump with clock
// changes, and the count goes on past midnight instead of wrapping under a running wait.
Nanos TerminalConsole::now() {
  return impl_->clock_at_open + (impl_->monotonic() - impl_->monotonic_at_open);
}

void TerminalConsole::bell() {
  if (impl_->started && !impl_->restored && !isendwin())
    beep();  // curses flashes the screen when the terminal has no bell
  else
    write_all(STDOUT_FILENO, "\a");
}

// Only used before program mode.
void TerminalConsole::write_stdout(std::string_view text) { write_all(STDOUT_FILENO, text); }
void TerminalConsole::write_stderr(std::string_view text) { write_all(STDERR_FILENO, text); }

void TerminalConsole::clear_plain() {
  if (!impl_->started || impl_->restored) write_all(STDOUT_FILENO, impl_->info.clear);
}

bool TerminalConsole::has_colours() const { return impl_->depth != ColourDepth::kMono; }

void TerminalConsole::set_mouse_reporting(bool on) { impl_->set_mouse_reporting(on); }

}  // namespace console
