#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace bench {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int ms_until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

std::uint32_t colour_key(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return 0x1000000;
  if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0x2000000;
  if (VTERM_COLOR_IS_INDEXED(&c)) return 0x3000000 | c.indexed.idx;
  return (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A field of /proc/<pid>/status such as "VmHWM:" or "voluntary_ctxt_switches:".
std::int64_t status_field(const std::string& status, const char* name) {
  auto at = status.find(name);
  if (at == std::string::npos) return 0;
  return std::strtoll(status.c_str() + at + std::strlen(name), nullptr, 10);
}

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
                       const std::string& cwd, int reported_rows, int reported_cols) {
  vt_ = vterm_new(kRows, kCols);
  vterm_set_utf8(vt_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtySession::on_settermprop;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &PtySession::on_output, this);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(reported_rows);
  ws.ws_col = static_cast<unsigned short>(reported_cols);
  started_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) fail("forkpty");
  if (pid_ == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(binary.c_str(), argv.data());
    std::fprintf(stderr, "exec %s: %s\n", binary.c_str(), std::strerror(errno));
    ::_exit(127);
  }
}

PtySession::~PtySession() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
  }
  ::close(master_);
  vterm_free(vt_);
}

int PtySession::on_settermprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<PtySession*>(user)->cursor_visible_ = val->boolean;
  return 1;
}

void PtySession::on_output(const char* bytes, std::size_t size, void* user) {
  static_cast<PtySession*>(user)->key_out_.append(bytes, size);
}

bool PtySession::pump(int timeout_ms) {
  if (closed_) return false;
  pollfd pfd{master_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buf[16384];
  ssize_t n = ::read(master_, buf, sizeof buf);
  const auto at = Clock::now();
  if (n > 0) {
    chunks_.push_back({at, static_cast<std::size_t>(n)});
    total_bytes_ += static_cast<std::size_t>(n);
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    if (!key_out_.empty()) {  // replies to the program's queries
      [[maybe_unused]] auto w = ::write(master_, key_out_.data(), key_out_.size());
      key_out_.clear();
    }
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  closed_ = true;  // EIO: the program has closed the terminal
  return false;
}

std::optional<Clock::time_point> PtySession::wait_for(const std::function<bool()>& pred,
                                                      std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  if (pred()) return Clock::now();
  while (Clock::now() < end) {
    const std::size_t before = chunks_.size();
    if (!pump(ms_until(end))) break;
    if (chunks_.size() > before && pred()) return chunks_.back().at;
  }
  return std::nullopt;
}

void PtySession::drain(std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end)
    if (!pump(ms_until(end))) return;
}

KeyResult PtySession::send_and_settle(const std::string& bytes, std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds patience) {
  KeyResult result;
  const ScreenLook before = look();
  const ProcSample cpu_before = sample();
  const std::size_t first_chunk = chunks_.size();
  const auto sent = Clock::now();
  for (std::size_t off = 0; off < bytes.size();) {
    ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return result;
    off += static_cast<std::size_t>(n);
  }
  auto end = sent + patience;
  while (!closed_) {
    const std::size_t had = chunks_.size();
    if (!pump(ms_until(end))) break;
    if (chunks_.size() > had) {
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
  result.cpu_ns = sample().cpu_ns - cpu_before.cpu_ns;
  return result;
}

std::string PtySession::key_bytes(VTermKey key) {
  key_out_.clear();
  vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
  std::string out = std::move(key_out_);
  key_out_.clear();
  return out;
}

std::string PtySession::char_bytes(char32_t c) {
  key_out_.clear();
  vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
  std::string out = std::move(key_out_);
  key_out_.clear();
  return out;
}

char32_t PtySession::ch(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return c.chars[0] == 0 ? U' ' : c.chars[0];
}

bool PtySession::text_is(int row, int col, std::u32string_view text) const {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ch(row, col + static_cast<int>(i)) != text[i]) return false;
  return true;
}

int PtySession::fg(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? c.fg.indexed.idx : -1;
}

int PtySession::bg(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? c.bg.indexed.idx : -1;
}

std::pair<int, int> PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

ScreenLook PtySession::look() const {
  ScreenLook look{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      CellLook& l = look[static_cast<std::size_t>(r * kCols + c)];
      l.ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      l.fg = colour_key(cell.fg);
      l.bg = colour_key(cell.bg);
      l.flags = cell.attrs.bold | cell.attrs.underline << 1 | cell.attrs.italic << 3 |
                cell.attrs.blink << 4 | cell.attrs.reverse << 5;
    }
  }
  return look;
}

std::string PtySession::screen_text() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) append_utf8(out, ch(r, c));
    out += '\n';
  }
  return out;
}

ProcSample PtySession::sample() const {
  ProcSample s;
  const std::string dir = "/proc/" + std::to_string(pid_) + "/";
  const std::string sched = read_whole(dir + "schedstat");
  if (!sched.empty()) {
    s.cpu_ns = std::strtoll(sched.c_str(), nullptr, 10);
  } else {
    // Fields 14 and 15 after the parenthesised command name: utime and stime, in ticks.
    const std::string stat = read_whole(dir + "stat");
    auto paren = stat.rfind(')');
    if (paren != std::string::npos) {
      std::istringstream fields(stat.substr(paren + 2));
      std::string field;
      long long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
      }
      s.cpu_ns = (utime + stime) * (1'000'000'000LL / sysconf(_SC_CLK_TCK));
    }
  }
  const std::string status = read_whole(dir + "status");
  s.voluntary_switches = status_field(status, "\nvoluntary_ctxt_switches:");
  s.involuntary_switches = status_field(status, "nonvoluntary_ctxt_switches:");
  s.hwm_kb = status_field(status, "VmHWM:");
  return s;
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds deadline) {
  if (reaped_) return std::nullopt;
  const auto end = Clock::now() + deadline;
  int wstatus = 0;
  while (Clock::now() < end) {
    pid_t done = ::waitpid(pid_, &wstatus, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      return wstatus;
    }
    if (!pump(10)) ::poll(nullptr, 0, 5);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &wstatus, 0);
  reaped_ = true;
  return std::nullopt;
}

}  // namespace bench
