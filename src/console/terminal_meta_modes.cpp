// Asking the terminal how it sends Alt, before the console reads its input, and setting it up to
// send an Esc prefix while the program runs.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/meta_modes.h"
#include "console/terminal_impl.h"

namespace console {

namespace {

// Long enough for a terminal at the far end of a slow connection; a terminal that never answers
// costs this once, at start.
constexpr Nanos kReplyWait = std::chrono::milliseconds(250);
constexpr std::size_t kMostReplyBytes = 4096;

}  // namespace

void TerminalConsole::Impl::ask_meta_modes() {
  MetaReplies replies;
  if (info.ansi) {
    write_all(STDOUT_FILENO, meta_modes_query());
    std::string read;
    const Nanos end = monotonic() + kReplyWait;
    while (!replies.complete && read.size() < kMostReplyBytes) {
      const Nanos left = end - monotonic();
      if (left <= Nanos::zero()) break;
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&fd, 1, milliseconds_until(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !(fd.revents & POLLIN)) break;
      char buffer[512];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      read.append(buffer, static_cast<std::size_t>(n));
      replies = scan_meta_replies(read);
    }
    // A terminal that does not know a query may have shown some of it: the first update
    // redraws the whole screen.
    clearok(curscr, TRUE);
  }
  meta = meta_mode_change(replies, info.xterm_meta);
  typed_while_asking = std::move(replies.other);
  typed_while_asking_at = monotonic();
}

void TerminalConsole::Impl::meta_modes_on() {
  write_all(STDOUT_FILENO, meta.on);
  keypad_on += meta.on;
  keypad_off.insert(0, meta.off);
  if (!typed_while_asking.empty()) decoder->feed(typed_while_asking, typed_while_asking_at);
  typed_while_asking.clear();
}

}  // namespace console
