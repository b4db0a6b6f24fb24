// Reading keys from the terminal, and acting on the signals the handlers recorded.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "console/terminal_impl.h"
#include "console/terminal_signals.h"

namespace console {

namespace {

// Reads in a row that find the terminal ready but get nothing: it has gone away.
constexpr int kLostAfter = 3;
constexpr int kFrameMs = 16;

int milliseconds_until(Nanos left) {
  if (left <= Nanos::zero()) return 0;
  auto ms = (left.count() + 999'999) / 1'000'000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

int TerminalConsole::Impl::read_input(KeyQueue& keys) {
  if (!started || restored) return 0;
  std::vector<TermInput> inputs;
  int reads = 0;
  for (;;) {
    wint_t ch = 0;
    const int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) break;
    ++reads;
    // No KEY_RESIZE comes: curses leaves SIGWINCH to the handler installed before it started.
    if (kind == KEY_CODE_YES) {
      inputs.push_back(curses_keys.classify(static_cast<int>(ch)));
    } else {
      inputs.push_back(TermInput::character(static_cast<char32_t>(ch)));
    }
  }
  deliver(bios_codes_for_inputs(inputs), keys);
  return reads;
}

void TerminalConsole::Impl::act_on_signals() {
  term_signals::Pending pending = term_signals::take();
  if (pending.terminate != 0) {
    restore();
    term_signals::end_by(pending.terminate);
  }
  if (!started || restored) return;
  if (pending.stop) {
    suspend();
    term_signals::stop_now();
    pending.resumed = true;
  }
  if (pending.resumed)
    resume();
  else if (pending.resized)
    resize();
}

void TerminalConsole::Impl::suspend() {
  term_signals::set_program_mode(false);
  if (!isendwin()) endwin();
  write_all(STDOUT_FILENO, info.leave_blank + (underline_cursor ? info.shape_reset : ""));
  underline_cursor = false;
  set_input_modes(saved_modes);
}

void TerminalConsole::Impl::resume() {
  // Stopped from outside (SIGSTOP), curses still takes the terminal to be in program mode:
  // leaving it makes the next update set the terminal up afresh.
  if (!isendwin()) endwin();
  term_signals::set_program_mode(true);
  resize();
}

void TerminalConsole::Impl::resize() {
  fit_terminal();
  repaint_all();
}

void TerminalConsole::Impl::sleep_frame() {
  if (!started || restored) return;
  pollfd wake{term_signals::wake_fd(), POLLIN, 0};
  if (wake.fd >= 0) {
    ::poll(&wake, 1, kFrameMs);
  } else {
    timespec frame{0, kFrameMs * 1'000'000L};
    nanosleep(&frame, nullptr);
  }
  act_on_signals();
  // Keys typed while the screen does not fit are dropped (Esc ends the program), not kept for
  // the next key wait.
  if (!view.fits) {
    KeyQueue none;
    read_input(none);
  }
}

void TerminalConsole::poll_keys(KeyQueue& keys) {
  impl_->act_on_signals();
  impl_->read_input(keys);
}

void TerminalConsole::wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) {
  Impl& impl = *impl_;
  if (impl.restored) throw TerminalLost{};
  if (!impl.started) start();
  bool announced = false;  // the last poll said input was ready
  for (;;) {
    impl.act_on_signals();
    const std::size_t before = keys.size();
    const int reads = impl.read_input(keys);
    if (announced && reads == 0) {
      if (++impl.lost_reads >= kLostAfter) {
        impl.act_on_signals();  // a hang-up that is on its way ends the program by itself
        throw TerminalLost{};
      }
    } else if (reads > 0) {
      impl.lost_reads = 0;
    }
    if (keys.size() > before) return;
    if (deadline && now() >= *deadline) return;
    if (impl.deferred) impl.draw();

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term_signals::wake_fd(), POLLIN, 0}};
    const int timeout = deadline ? milliseconds_until(*deadline - now()) : -1;
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) throw TerminalLost{};
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      impl.act_on_signals();
      throw TerminalLost{};
    }
    announced = ready > 0 && (fds[0].revents & POLLIN);
  }
}

}  // namespace console
