/*
 * Measures a program from outside by logging its terminal output and reading its /proc files. The
 * constructor hooks a callback into the session that appends every chunk to chunks_, and the
 * waiting methods pump the session and compare the length of that log to see whether output came.
 * send_and_settle builds on this, taking a screen copy and a CPU sample on either side of a key.
 */
#include "pty_session.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// The top byte tags the kind of colour, so that kinds never compare equal: index 12 gives
// 0x300000C, RGB (0, 0, 12) gives 0xC. The defaults are tested first because libvterm flags them
// on top of an indexed or RGB colour.
std::uint32_t colour_key(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return 0x1000000;
  if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0x2000000;
  if (VTERM_COLOR_IS_INDEXED(&c)) return 0x3000000 | c.indexed.idx;
  return (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

// A field of /proc/<pid>/status such as "VmHWM:" or "voluntary_ctxt_switches:".
std::int64_t status_field(const std::string& status, const char* name) {
  auto at = status.find(name);
  if (at == std::string::npos) return 0;
  // strtoll skips the blanks before the number and stops at a unit such as "kB". A missing field
  // counts as 0.
  return std::strtoll(status.c_str() + at + std::strlen(name), nullptr, 10);
}

// A file that cannot be opened gives an empty string, which sample() relies on to pick its
// fallback.
std::string read_whole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int cells_differing(const ScreenLook& a, const ScreenLook& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

PtySession::PtySession(const std::string& binary, const std::vector<std::string>& args,
                       const std::string& cwd, int reported_rows, int reported_cols)
    : session_(pty::Spawn{.binary = binary,
                          .args = args,
                          .cwd = cwd,
                          .reported_rows = reported_rows,
                          .reported_cols = reported_cols}) {
  // The callback holds this, which stays valid because the class can't be copied.
  session_.on_chunk = [this](Clock::time_point at, std::size_t bytes) {
    chunks_.push_back({at, bytes});
    total_bytes_ += bytes;
  };
}

std::optional<Clock::time_point> PtySession::wait_for(const std::function<bool()>& pred,
                                                      std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // If the condition already holds, the time returned is that of the call, not of a chunk.
  if (pred()) return Clock::now();
  while (Clock::now() < end) {
    const std::size_t before = chunks_.size();
    if (!session_.pump(pty::ms_until(end))) break;
    // The screen changes only with output, so the condition is tested again only after a new
    // chunk.
    if (chunks_.size() > before && pred()) return chunks_.back().at;
  }
  return std::nullopt;
}

// What is read here still lands in chunks_ and total_bytes_; forget_chunks() drops the log.
void PtySession::drain(std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end)
    if (!session_.pump(pty::ms_until(end))) return;
}

KeyResult PtySession::send_and_settle(const std::string& bytes, std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds patience) {
  KeyResult result;
  // The screen and CPU baselines must be taken before the key is sent.
  const ScreenLook before = look();
  const ProcSample cpu_before = sample();
  const std::size_t first_chunk = chunks_.size();
  const auto sent = Clock::now();
  session_.send(bytes);
  auto end = sent + patience;
  while (!session_.closed()) {
    const std::size_t had = chunks_.size();
    if (!session_.pump(pty::ms_until(end))) break;
    if (chunks_.size() > had) {
      // Each chunk restarts the quiet window. With chunks at 3 and 18 ms and a window of 20 ms,
      // the wait ends at about 38 ms and last_ms is 18.
      end = chunks_.back().at + quiet;
    } else if (Clock::now() >= end) {
      break;
    }
  }
  for (std::size_t i = first_chunk; i < chunks_.size(); ++i) {
    result.bytes += chunks_[i].bytes;
    ++result.chunks;
  }
  if (result.chunks > 0) {
    result.first_ms = ms_between(sent, chunks_[first_chunk].at);
    result.last_ms = ms_between(sent, chunks_.back().at);
  }
  result.cells_changed = cells_differing(before, look());
  // This spans the quiet window too, so work done after the last output is included.
  result.cpu_ns = sample().cpu_ns - cpu_before.cpu_ns;
  return result;
}

bool PtySession::text_is(int row, int col, std::u32string_view text) const {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ch(row, col + static_cast<int>(i)) != text[i]) return false;
  return true;
}

ScreenLook PtySession::look() const {
  ScreenLook look{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell = session_.cell(r, c);
      CellLook& l = look[static_cast<std::size_t>(r * kCols + c)];
      // An untouched cell and a written space look the same, so both become a space.
      l.ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      l.fg = colour_key(cell.fg);
      l.bg = colour_key(cell.bg);
      // Underline takes two bits in libvterm, which is why italic starts at bit 3.
      l.flags = cell.attrs.bold | cell.attrs.underline << 1 | cell.attrs.italic << 3 |
                cell.attrs.blink << 4 | cell.attrs.reverse << 5;
    }
  }
  return look;
}

ProcSample PtySession::sample() const {
  ProcSample s;
  const std::string dir = "/proc/" + std::to_string(session_.pid()) + "/";
  const std::string sched = read_whole(dir + "schedstat");
  if (!sched.empty()) {
    s.cpu_ns = std::strtoll(sched.c_str(), nullptr, 10);
  } else {
    // Fields 14 and 15 after the parenthesised command name: utime and stime, in ticks.
    const std::string stat = read_whole(dir + "stat");
    // The command name may itself hold spaces and parentheses, so the last one is sought. Two
    // characters on, field 3 begins.
    auto paren = stat.rfind(')');
    if (paren != std::string::npos) {
      std::istringstream fields(stat.substr(paren + 2));
      std::string field;
      long long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
      }
      // At 100 ticks a second a tick is 10,000,000 ns, so 3 ticks give 30 ms.
      s.cpu_ns = (utime + stime) * (1'000'000'000LL / sysconf(_SC_CLK_TCK));
    }
  }
  const std::string status = read_whole(dir + "status");
  // The newline pins the match to a line start, as this name is also the tail of the nonvoluntary
  // one.
  s.voluntary_switches = status_field(status, "\nvoluntary_ctxt_switches:");
  s.involuntary_switches = status_field(status, "nonvoluntary_ctxt_switches:");
  s.hwm_kb = status_field(status, "VmHWM:");
  return s;
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds deadline) {
  return session_.wait_exit(deadline);
}

}  // namespace bench
