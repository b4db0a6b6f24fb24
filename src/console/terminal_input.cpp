// Reading the terminal: its bytes are taken as soon as they arrive (whenever the program waits,
// polls or animates), stamped and decoded, and the keys handed on one at a time with the signals
// the handlers recorded looked at before each.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

#include "console/terminal_impl.h"
#include "console/terminal_signals.h"
#include "console/terminfo_keys.h"

namespace console {

namespace {

constexpr Nanos kFrame = std::chrono::milliseconds(16);
// One read takes at most this much; signals are looked at between reads.
constexpr std::size_t kReadSlice = 4096;
// Keys decoded ahead of the program at most; beyond that the terminal's bytes wait unread.
constexpr std::size_t kMostWaitingKeys = 4096;

// The locale's characters for the bytes from 0x80, where it is not UTF-8.
std::optional<SingleByteSet> locale_single_bytes(bool utf8) {
  if (utf8) return std::nullopt;
  SingleByteSet set{};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const wint_t ch = std::btowc(byte);
    set[byte - 0x80] = ch == WEOF ? 0 : static_cast<char32_t>(ch);
  }
  return set;
}

// The parent of another process; 0 when it cannot be told. (No iostreams: the program links
// its C++ library statically, and they would triple its size.)
pid_t parent_of(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  const std::string_view stat(text, static_cast<std::size_t>(n));
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const auto after_name = stat.rfind(')');
  if (after_name == std::string_view::npos || after_name + 4 >= stat.size()) return 0;
  pid_t parent = 0;
  for (std::size_t i = after_name + 4; i < stat.size() && stat[i] >= '0' && stat[i] <= '9'; ++i)
    parent = parent * 10 + (stat[i] - '0');
  return parent;
}

// Whether a stopped process could be continued. The kernel discards stop signals sent to an
// orphaned process group, one in which no member has a parent in another group of the session
// (a job control shell is such a parent). The members followed are this process and its
// ancestors inside the group.
bool could_be_continued() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  pid_t parent = getppid();
  for (int depth = 0; depth < 64 && parent > 0; ++depth) {
    const pid_t parent_group = getpgid(parent);
    if (parent_group < 0) return false;
    if (parent_group != group) return getsid(parent) == session;
    parent = parent_of(parent);
  }
  return false;
}

}  // namespace

int milliseconds_until(Nanos left) {
  if (left <= Nanos::zero()) return 0;
  auto ms = (left.count() + 999'999) / 1'000'000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void TerminalConsole::Impl::start_input() {
  KeyTable keys;
  add_emulator_keys(keys);
  add_terminfo_keys(keys);
  decoder.emplace(std::move(keys), locale_single_bytes(utf8));
  KeypadModes modes = keypad_modes();
  keypad_on = std::move(modes.on);
  keypad_off = std::move(modes.off);
  input_modes_on();
}

void TerminalConsole::Impl::input_modes_on() {
  write_all(STDOUT_FILENO,
            keypad_on + std::string(kPasteOn) + std::string(mouse_wanted ? kMouseOn : ""));
}

void TerminalConsole::Impl::input_modes_off() {
  write_all(STDOUT_FILENO, std::string(kMouseOff) + std::string(kPasteOff) + keypad_off);
}

void TerminalConsole::Impl::set_mouse_reporting(bool on) {
  if (on == mouse_wanted) return;
  mouse_wanted = on;
  if (started && !restored) write_all(STDOUT_FILENO, on ? kMouseOn : kMouseOff);
}

bool TerminalConsole::Impl::reading_stopped() const { return events.size() >= kMostWaitingKeys; }

// Asks without waiting; while the queue is full only for a hang-up, which poll reports unasked.
bool TerminalConsole::Impl::poll_terminal() {
  if (!started || restored || lost) return false;
  const bool reading = !reading_stopped();
  pollfd fd{STDIN_FILENO, static_cast<short>(reading ? POLLIN : 0), 0};
  if (::poll(&fd, 1, 0) < 0) return false;
  take_input(fd.revents, reading);
  return true;
}

void TerminalConsole::Impl::take_input(short revents, bool asked) {
  if (!started || restored || lost) return;
  const Nanos now = monotonic();
  const bool readable = (revents & POLLIN) != 0;
  if (readable && !reading_stopped()) {
    char buffer[kReadSlice];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0)
      decoder->feed(std::string_view(buffer, static_cast<std::size_t>(n)), now, quiet_at);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      lost = true;  // end of file, or the terminal is gone
  } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    lost = true;
  } else if (asked && !readable) {
    quiet_at = now;
  }
}

std::optional<Nanos> TerminalConsole::Impl::decision_due() const {
  if (!decoder || held) return std::nullopt;
  return decoder->deadline();
}

// Nothing is decided by time while bytes wait unread: however long the program was busy, bytes
// due to be decided without more are decided only once the terminal has been seen with nothing
// more for them, so that the rest of a sequence already there joins it.
void TerminalConsole::Impl::decode() {
  if (!decoder) return;
  for (;;) {
    held = reading_stopped();
    decoder->decode(quiet_at, events, held);
    const std::optional<Nanos> due = decision_due();
    if (!due || quiet_at >= *due || monotonic() < *due || reading_stopped()) return;
    if (!poll_terminal() || lost) return;
  }
}

void TerminalConsole::Impl::pump() {
  poll_terminal();
  decode();
}

// A mouse report at a cell of the PC screen, while the program asks for them.
std::optional<pc::MouseEvent> TerminalConsole::Impl::pc_mouse(pc::MouseEvent at) const {
  if (!mouse_wanted || !view.fits) return std::nullopt;
  const int row = at.row - view.top, col = at.col - view.left;
  if (row < 0 || row >= view.rows || col < 0 || col >= kCols) return std::nullopt;
  at.row = shown_valid ? shown_rows[row] : row;
  at.col = col;
  return at;
}

bool TerminalConsole::Impl::next_key(KeyQueue& keys) {
  while (!events.empty()) {
    const InputEvent event = events.front();
    events.pop_front();
    switch (event.kind) {
      case InputEvent::Kind::kRepaint:
        repaint_all();
        break;
      case InputEvent::Kind::kSuspend:
        if (could_be_continued()) stop_here(true);
        break;
      case InputEvent::Kind::kKey:
        if (deliver(event.code, keys)) return true;
        break;
      case InputEvent::Kind::kMouse:
        if (auto at = pc_mouse(event.mouse)) {
          keys.push_back(pc::Input::mouse_event(*at));
          return true;
        }
        break;
      case InputEvent::Kind::kPasteStart:
      case InputEvent::Kind::kPasteEnd:
        if (view.fits) {
          keys.push_back(event.kind == InputEvent::Kind::kPasteStart ? pc::Input::paste_start()
                                                                     : pc::Input::paste_end());
          return true;
        }
        break;
    }
  }
  return false;
}

void TerminalConsole::Impl::act_on_signals() {
  term_signals::Pending pending = term_signals::take();
  if (pending.terminate != 0) {
    restore();
    term_signals::end_by(pending.terminate);
  }
  if (!started || restored) return;
  if (pending.stop)
    stop_here(false);
  else if (pending.resumed)
    resume();
  else if (pending.resized)
    resize();
}

void TerminalConsole::Impl::stop_here(bool whole_group) {
  suspend();
  // Ctrl+Z stops the whole process group, as the terminal itself would outside raw mode, so that
  // a shell sees its job stopped. The handler, outside program mode, stops this process.
  if (whole_group)
    ::kill(0, SIGTSTP);
  else
    term_signals::stop_now();
  // Continued. The resume below repaints in any case; only a request to end still matters.
  const term_signals::Pending meanwhile = term_signals::take();
  if (meanwhile.terminate != 0) {
    restore();
    term_signals::end_by(meanwhile.terminate);
  }
  resume();
}

void TerminalConsole::Impl::suspend() {
  input_modes_off();
  if (!isendwin()) endwin();
  write_all(STDOUT_FILENO, info.leave_blank + (underline_cursor ? info.shape_reset : ""));
  underline_cursor = false;
  set_input_modes(saved_modes);
  term_signals::set_program_mode(false);  // once the terminal is back, as in restore()
}

void TerminalConsole::Impl::resume() {
  // Stopped from outside (SIGSTOP), curses still takes the terminal to be in program mode:
  // leaving it makes the next update set the terminal up afresh.
  if (!isendwin()) endwin();
  term_signals::set_program_mode(true);
  resize();
  input_modes_on();
}

void TerminalConsole::Impl::resize() {
  fit_terminal();
  repaint_all();
}

// Paces an animation frame. Keys typed meanwhile are read and stamped now, so that their timing
// is kept; the program gets them when it next asks.
void TerminalConsole::Impl::sleep_frame() {
  if (!started || restored) return;
  const Nanos end = monotonic() + kFrame;
  for (;;) {
    decode();
    const Nanos left = end - monotonic();
    if (left <= Nanos::zero()) break;
    const bool reading = !lost && !reading_stopped();
    // Woken when bytes waiting for more are due, to see whether more came.
    int timeout = milliseconds_until(left);
    if (auto due = decision_due())
      timeout = std::min(timeout, milliseconds_until(*due - monotonic()));
    pollfd fds[2] = {{reading ? STDIN_FILENO : -1, POLLIN, 0},
                     {term_signals::wake_fd(), POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0) continue;
    take_input(fds[0].revents, reading);
    if (fds[1].revents != 0) {
      term_signals::drain_wake();
      break;
    }
  }
  act_on_signals();
  // Keys typed while the screen does not fit are dropped (Esc ends the program), not kept for
  // the next key wait.
  if (!view.fits) {
    KeyQueue none;
    next_key(none);
  }
}

void TerminalConsole::poll_keys(KeyQueue& keys) {
  Impl& impl = *impl_;
  impl.act_on_signals();
  impl.pump();
  if (impl.lost) impl.end_lost();
  impl.next_key(keys);
}

void TerminalConsole::Impl::end_lost() {
  act_on_signals();  // a hang-up that is on its way ends the program by itself
  throw TerminalLost{};
}

// One poll per wait: the terminal is asked without waiting only while keys are queued (for a
// hang-up, or bytes that complete a held sequence), and the wake pipe read only when poll
// found it readable.
void TerminalConsole::wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) {
  Impl& impl = *impl_;
  if (impl.restored) throw TerminalLost{};
  if (!impl.started) start();
  bool look = !impl.events.empty() || impl.held;
  for (;;) {
    impl.act_on_signals();
    if (look) impl.poll_terminal();
    look = false;
    impl.decode();
    // Before a key is handed on: a terminal gone ends the program whatever is queued.
    if (impl.lost) impl.end_lost();
    if (impl.next_key(keys)) return;
    if (deadline && now() >= *deadline) return;
    if (impl.deferred) impl.draw();

    // Until input, a signal, the deadline, or the moment bytes waiting for more are decided.
    int timeout = deadline ? milliseconds_until(*deadline - now()) : -1;
    if (auto decided = impl.decision_due()) {
      const int until = milliseconds_until(*decided - impl.monotonic());
      timeout = timeout < 0 ? until : std::min(timeout, until);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term_signals::wake_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) throw TerminalLost{};
    if (ready < 0) continue;
    if (fds[1].revents != 0) term_signals::drain_wake();
    impl.take_input(fds[0].revents, true);
  }
}

}  // namespace console
