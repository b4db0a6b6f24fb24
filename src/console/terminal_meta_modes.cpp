// Asking the terminal how it sends Alt, before the console reads its input, and setting it up to
// send an Esc prefix while the program runs.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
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

// Keys typed during the wait are read with their times, as the console reads them later: the
// wait wakes once the escape delay after the last bytes read has passed, so that bytes read
// after that are known to have come later.
void TerminalConsole::Impl::ask_meta_modes() {
  MetaReplies replies;
  quiet_at = monotonic();
  if (info.ansi) {
    write_all(STDOUT_FILENO, meta_modes_query());
    std::string read;
    std::vector<Typed> reads;
    const Nanos end = monotonic() + kReplyWait;
    while (!replies.complete && read.size() < kMostReplyBytes) {
      const Nanos now = monotonic();
      if (now >= end) break;
      Nanos wake = end;
      if (!reads.empty() && quiet_at < reads.back().at + kEscapeDelay)
        wake = std::min(end, reads.back().at + kEscapeDelay);
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&fd, 1, milliseconds_until(wake - now));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        quiet_at = monotonic();
        continue;
      }
      if (ready < 0 || !(fd.revents & POLLIN)) break;
      char buffer[512];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      reads.push_back({std::string(buffer, static_cast<std::size_t>(n)), monotonic(), quiet_at});
      read.append(reads.back().bytes);
      replies = scan_meta_replies(read);
    }
    // What is no reply goes to the decoder in the reads it came in.
    std::size_t r = 0, read_start = 0;
    std::optional<std::size_t> last;
    for (std::size_t k = 0; k < replies.other.size(); ++k) {
      while (replies.other_at[k] >= read_start + reads[r].bytes.size())
        read_start += reads[r++].bytes.size();
      if (last != r) typed_while_asking.push_back({"", reads[r].at, reads[r].since});
      last = r;
      typed_while_asking.back().bytes += replies.other[k];
    }
    // A terminal that does not know a query may have shown some of it: the first update
    // redraws the whole screen.
    clearok(curscr, TRUE);
  }
  meta = meta_mode_change(replies, info.xterm_meta);
}

void TerminalConsole::Impl::meta_modes_on() {
  write_all(STDOUT_FILENO, meta.on);
  keypad_on += meta.on;
  keypad_off.insert(0, meta.off);
  for (const Typed& typed : typed_while_asking) decoder->feed(typed.bytes, typed.at, typed.since);
  typed_while_asking.clear();
}

}  // namespace console
