/*
 * Drives a program in a pseudo-terminal for the tests: keys go in as bytes, and the screen, the
 * raw output and the way the program ended are read back. Sending does not update the screen;
 * output reaches it when a waiting call such as wait_for, pass or flood pumps the session, so a
 * test sends, waits, then looks. The checks on how the terminal was left combine its present state
 * with a search of the recorded output. run_plain stands apart and uses no session: it forks the
 * program itself and collects two pipes.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <system_error>

namespace e2e {

namespace {

using pty::Clock;

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// An empty `wstatus` means the deadline came first. A status that is neither an exit nor a signal
// leaves all three flags false.
ExitStatus decode(std::optional<int> wstatus) {
  ExitStatus status;
  if (!wstatus) {
    status.timed_out = true;
  } else if (WIFEXITED(*wstatus)) {
    status.exited = true;
    status.code = WEXITSTATUS(*wstatus);
  } else if (WIFSIGNALED(*wstatus)) {
    status.signalled = true;
    status.signal = WTERMSIG(*wstatus);
  }
  return status;
}

// Counts characters by leaving out continuation bytes, those of the form 10xxxxxx: C3 A9 is two
// bytes but one character.
int utf8_length(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Whether `on` last occurs before a later `off` (or never occurs).
bool switched_back(const std::string& output, const std::string& on, const std::string& off) {
  // The search for `off` starts behind the last `on`, so on, off, on gives false although an `off`
  // is present.
  auto last_on = output.rfind(on);
  if (last_on == std::string::npos) return true;
  return output.find(off, last_on + on.size()) != std::string::npos;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvanex-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the path is taken from
  // it only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exited with status " << status.code;
  if (status.signalled)
    return out << "killed by signal " << status.signal << " (" << strsignal(status.signal) << ")";
  if (status.timed_out) return out << "still running at the deadline";
  return out << "no status";
}

std::ostream& operator<<(std::ostream& out, const Position& pos) {
  return out << "(" << pos.row << ", " << pos.col << ")";
}

PtyTerminal::PtyTerminal(Launch launch) {
  if (launch.cwd.empty()) {
    own_dir_ = std::make_unique<TempDir>();
    cwd_ = own_dir_->path();
  } else {
    cwd_ = launch.cwd;
  }
  session_ = std::make_unique<pty::Session>(pty::Spawn{.binary = launch.binary,
                                                       .args = launch.args,
                                                       .cwd = cwd_,
                                                       .env = launch.env,
                                                       .rows = launch.rows,
                                                       .cols = launch.cols,
                                                       .as_job = launch.as_job,
                                                       .answer = launch.answer});
}

// Members go in reverse order of declaration, so the session ends before its temporary directory
// is removed.
PtyTerminal::~PtyTerminal() = default;

bool PtyTerminal::wait_for(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  while (true) {
    // Tested before the clock, so even a deadline of zero gets one look at the screen.
    if (pred()) return true;
    if (Clock::now() >= end) return false;
    // Once the terminal is closed no more output will come, but the last of it may have made the
    // condition true.
    if (!session_->pump(pty::ms_until(end))) return pred();
  }
}

bool PtyTerminal::wait_text(int row, int col, const std::string& want,
                            std::chrono::milliseconds deadline) {
  // text() reads one character per cell, so the length has to be in characters, not bytes.
  int count = utf8_length(want);
  return wait_for([&] { return text(row, col, count) == want; }, deadline);
}

char32_t PtyTerminal::ch(int row, int col) const { return session_->ch(row, col); }

std::string PtyTerminal::text(int row, int col, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) pty::append_utf8(out, ch(row, col + i));
  return out;
}

std::string PtyTerminal::row_text(int row) const { return session_->row_text(row); }
std::string PtyTerminal::screen_text() const { return session_->screen_text(); }
int PtyTerminal::fg(int row, int col) const { return session_->fg(row, col); }
int PtyTerminal::bg(int row, int col) const { return session_->bg(row, col); }

namespace {
// The default colours are tested apart because libvterm can hold them as RGB values too. Red 12,
// green 34 and blue 56 in hexadecimal give 0x123456.
int rgb_value(const VTermColor& c) {
  if (!VTERM_COLOR_IS_RGB(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    return -1;
  return c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue;
}
}  // namespace

int PtyTerminal::fg_rgb(int row, int col) const { return rgb_value(session_->cell(row, col).fg); }

int PtyTerminal::bg_rgb(int row, int col) const { return rgb_value(session_->cell(row, col).bg); }

Position PtyTerminal::cursor() const {
  auto [row, col] = session_->cursor();
  return {row, col};
}

void PtyTerminal::send_keys(const std::string& bytes) { session_->send(bytes); }

void PtyTerminal::key(VTermKey key, VTermModifier mod) {
  session_->send(session_->key_bytes(key, mod));
}

void PtyTerminal::unichar(char32_t c, VTermModifier mod) {
  session_->send(session_->char_bytes(c, mod));
}

void PtyTerminal::function_key(int n, VTermModifier mod) {
  key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
}

// Each byte is sent as a character of its own, so text beyond ASCII would arrive as several wrong
// ones.
void PtyTerminal::type(const std::string& ascii) {
  for (unsigned char c : ascii) unichar(c);
}

void PtyTerminal::resize(int rows, int cols) { session_->resize(rows, cols); }

void PtyTerminal::pass(std::chrono::milliseconds time) {
  // The condition never holds, so this reads for the whole time, or until the program closes the
  // terminal.
  wait_for([] { return false; }, time);
}

void PtyTerminal::flood(const std::string& bytes, std::chrono::milliseconds time) {
  // `bytes` must not be empty, or the block would never fill. Whole repeats are added: 3 bytes
  // give a block of 4098.
  std::string block;
  while (block.size() < 4096) block += bytes;
  const int master = session_->master();
  // Never blocked by a program that stops reading.
  const int flags = ::fcntl(master, F_GETFL);
  ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
  auto end = Clock::now() + time;
  while (!session_->closed() && Clock::now() < end) {
    pollfd fd{master, POLLIN | POLLOUT, 0};
    // The short timeout brings the loop back to its deadline even when the terminal takes and
    // gives nothing.
    if (::poll(&fd, 1, 1) <= 0) continue;
    if (fd.revents & POLLOUT)
      if (::write(master, block.data(), block.size()) < 0 && errno != EAGAIN && errno != EINTR)
        break;
    // Output is drained between writes, since a program blocked on its own output would stop
    // reading keys. A hang-up is pumped too, so that closed() can end the loop.
    if (fd.revents & (POLLIN | POLLHUP)) session_->pump(0);
  }
  ::fcntl(master, F_SETFL, flags);
}

void PtyTerminal::kill(int signal) { session_->signal(signal); }

void PtyTerminal::kill_foreground(int signal) {
  const pid_t group = ::tcgetpgrp(session_->master());
  // A negative number addresses the whole group. The test matters: a failed lookup gives -1, which
  // would turn into process 1, and 0 would mean the caller's own group.
  if (group > 0) ::kill(-group, signal);
}

bool PtyTerminal::foreground_stopped() const {
  const pid_t group = ::tcgetpgrp(session_->master());
  if (group <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(group) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the name in parentheses, and the name may itself hold a parenthesis,
  // hence the last one: in "12 (a) b) T" it is at index 8 and the state at 10. The group's number
  // is its leader's process number; if the leader is gone the line is empty and the answer is
  // false.
  const auto after_name = line.rfind(')');
  return after_name != std::string::npos && line.size() > after_name + 2 &&
         line[after_name + 2] == 'T';
}

ExitStatus PtyTerminal::wait_exit(std::chrono::milliseconds deadline) {
  // The first result is kept, a timeout included; later calls return it whatever their deadline.
  if (!status_) status_ = decode(session_->wait_exit(deadline));
  return *status_;
}

bool PtyTerminal::termios_restored() const {
  termios modes{};
  if (::tcgetattr(session_->master(), &modes) != 0) return false;
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

bool PtyTerminal::left_alt_screen() const {
  return !alt_screen() && switched_back(output(), "\033[?1049h", "\033[?1049l");
}

bool PtyTerminal::paste_mode_off_at_end() const {
  // switched_back also accepts a mode that was never turned on, so that is ruled out first.
  return output().find("\033[?2004h") != std::string::npos &&
         switched_back(output(), "\033[?2004h", "\033[?2004l");
}

bool PtyTerminal::cursor_shown_at_end() const {
  return cursor_visible() && switched_back(output(), "\033[?25l", "\033[?25h");
}

PlainRun run_plain(const std::vector<std::string>& args, bool stdin_terminal,
                   const std::string& binary, const std::filesystem::path& cwd) {
  int out_pipe[2], err_pipe[2];
  // The pipe ends close on exec, while the copies dup2 makes do not, so the program is left with
  // just its standard descriptors.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
  int in_fd = -1, pty_master = -1;
  if (stdin_terminal) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&pty_master, &in_fd, nullptr, nullptr, &ws) != 0) fail("openpty");
  } else {
    in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in_fd < 0) fail("open /dev/null");
  }

  pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    pty::prepare_child();
    ::setsid();
    ::dup2(in_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // _exit leaves the forked copy without running the parent's cleanup or flushing its buffers;
    // the failure shows as status 126.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    pty::exec_child(binary, args);
  }
  ::close(in_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  PlainRun run;
  // One deadline covers both reading and reaping: pipes that close after 2 s leave 3 s for the
  // exit. The parent's write ends are closed by now, or end of file would never come.
  auto end = Clock::now() + 5s;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0 && Clock::now() < end) {
    // Both pipes are watched together, so a program filling one is not stuck while the other is
    // read. A timeout or an interrupted poll goes back to the loop's own test.
    if (::poll(fds, 2, pty::ms_until(end)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll passes over a negative descriptor, and the clean-up below knows not to close it
        // twice.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  run.status = decode(pty::reap(pid, end));
  for (auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  // Closing the master hangs up the program's standard input, so it waits until the program has
  // been reaped.
  if (pty_master >= 0) ::close(pty_master);
  return run;
}

}  // namespace e2e
