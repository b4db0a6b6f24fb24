/*
 * Runs a program on a pseudo-terminal and plays the terminal's part, with libvterm as the screen.
 * The Session constructor sets the emulator up, then forks; from there pump() moves the program's
 * output into output_ and through libvterm, whose callbacks set the mode flags and fill answer_.
 * That buffer is shared: pump() sends it back as replies to queries, while key_bytes() and
 * char_bytes() take it as their result. The screen getters show only what has been pumped, so pump
 * before looking. wait_exit() keeps pumping, then reaps the child.
 */
#include "pty_harness.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace pty {

namespace {

// Reads errno, so call it before anything else can change it.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void write_fd(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program has gone; keys to nobody are dropped
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int ms_until(Clock::time_point end) {
  // Rounding up keeps poll from getting 0, and the caller from spinning, while time is left: 1 us
  // gives 1 ms, 1001 us give 2.
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2502 takes this branch and becomes E2 94 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void prepare_child() {
  // The signal mask and ignored signals outlive fork and exec, so the test runner's would
  // otherwise reach the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

void exec_child(const std::string& binary, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  // Standard error is the pseudo-terminal in a Session's child, so this message ends up in
  // output().
  std::fprintf(stderr, "exec %s: %s\n", binary.c_str(), std::strerror(errno));
  ::_exit(127);
}

// As a job-control shell does: the job gets a process group of its own and the terminal's
// foreground; this process waits for it and ends as it ended.
[[noreturn]] static void run_as_job(const std::string& binary,
                                    const std::vector<std::string>& args) {
  // Parent and child both call setpgid, as either may run first; the child needs its group before
  // it can take the foreground.
  const pid_t job = ::fork();
  if (job < 0) ::_exit(125);
  if (job == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::signal(SIGTTOU, SIG_DFL);
    exec_child(binary, args);
  }
  ::setpgid(job, job);
  int wstatus = 0;
  // Without WUNTRACED a stopped job does not end this wait, so the parent stays there while the
  // job is stopped.
  while (::waitpid(job, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // Dying of the same signal lets the harness's waitpid see the job's own kind of end.
  if (WIFSIGNALED(wstatus)) {
    ::signal(WTERMSIG(wstatus), SIG_DFL);
    ::raise(WTERMSIG(wstatus));
  }
  ::_exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 125);
}

std::optional<int> reap(pid_t pid, Clock::time_point end) {
  int wstatus = 0;
  while (true) {
    // Asked before the clock is read, so a child that has already ended gives its status even when
    // `end` has passed.
    pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) return wstatus;
    if (done < 0 && errno != EINTR) fail("waitpid");
    if (Clock::now() >= end) break;
    ::poll(nullptr, 0, 10);  // the child has closed its output; it is only being collected
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &wstatus, 0);
  return std::nullopt;
}

Session::Session(const Spawn& spawn) : rewrite_answer_(spawn.answer) {
  vt_ = vterm_new(spawn.rows, spawn.cols);
  vterm_set_utf8(vt_, 1);
  // Bold text in colours 0 to 7 takes 8 to 15: bold red reads as 9 from fg(), not 1.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &Session::on_settermprop;
  // libvterm keeps both pointers, so callbacks_ and this Session must stay at their addresses
  // until vterm_free.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &Session::on_output, this);

  std::vector<std::pair<std::string, std::string>> env = {{"TERM", "xterm-256color"},
                                                          {"LANG", "C.UTF-8"},
                                                          {"LC_ALL", "C.UTF-8"},
                                                          {"LINES", ""},
                                                          {"COLUMNS", ""},
                                                          {"NO_COLOR", ""}};
  // Applied in order, so the caller's pairs win: an empty TERM here removes the default one.
  env.insert(env.end(), spawn.env.begin(), spawn.env.end());

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(spawn.reported_rows ? spawn.reported_rows : spawn.rows);
  ws.ws_col = static_cast<unsigned short>(spawn.reported_cols ? spawn.reported_cols : spawn.cols);
  // Taken before the fork, so times measured from it include starting the program.
  started_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) fail("forkpty");
  if (pid_ == 0) {
    prepare_child();
    for (const auto& [name, value] : env) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The harness's own failures in the child end with 125 (no fork for the job), 126 (no such
    // directory to enter) or 127 (no exec).
    if (!spawn.cwd.empty() && ::chdir(spawn.cwd.c_str()) != 0) ::_exit(126);
    if (spawn.as_job) run_as_job(spawn.binary, spawn.args);
    exec_child(spawn.binary, spawn.args);
  }
}

Session::~Session() {
  // Once reaped, the pid may belong to another process and must not be killed.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
  }
  ::close(master_);
  vterm_free(vt_);
}

int Session::on_settermprop(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<Session*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean;
  if (prop == VTERM_PROP_MOUSE) self->mouse_ = val->number != VTERM_PROP_MOUSE_NONE;
  // libvterm stores the new value only if the callback returns nonzero.
  return 1;
}

void Session::on_output(const char* bytes, std::size_t size, void* user) {
  // Appends, since one reply may come in several pieces.
  static_cast<Session*>(user)->answer_.append(bytes, size);
}

// Does at most one read. True also covers a timeout or an interrupted call, so it does not mean
// that output came.
bool Session::pump(int timeout_ms) {
  if (closed_) return false;
  pollfd pfd{master_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buf[16384];
  ssize_t n = ::read(master_, buf, sizeof buf);
  const auto at = Clock::now();
  if (n > 0) {
    const auto size = static_cast<std::size_t>(n);
    // Called before the chunk is stored: output() does not hold it yet.
    if (on_chunk) on_chunk(at, size);
    output_.append(buf, size);
    vterm_input_write(vt_, buf, size);
    if (!answer_.empty()) {  // replies to the program's queries
      send(rewrite_answer_ ? rewrite_answer_(answer_) : answer_);
      answer_.clear();
    }
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  closed_ = true;  // EIO: every slave descriptor is closed
  return false;
}

std::string Session::key_bytes(VTermKey key, VTermModifier mod) {
  // A query inside garble()'s bytes can leave a reply here, which must not be mixed into the key.
  // The exchange below empties the buffer again, so pump() does not send the key by itself.
  answer_.clear();
  vterm_keyboard_key(vt_, key, mod);
  return std::exchange(answer_, std::string());
}

std::string Session::char_bytes(char32_t c, VTermModifier mod) {
  answer_.clear();
  vterm_keyboard_unichar(vt_, c, mod);
  return std::exchange(answer_, std::string());
}

void Session::send(const std::string& bytes) { write_fd(master_, bytes.data(), bytes.size()); }

void Session::garble(const std::string& bytes) {
  // Goes to the screen alone: output() and on_chunk never see these bytes.
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

VTermScreenCell Session::cell(int row, int col) const {
  // Outside the screen libvterm leaves this zeroed cell alone, so ch() gives a space and fg()
  // gives -1.
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return c;
}

char32_t Session::ch(int row, int col) const {
  char32_t c = cell(row, col).chars[0];
  return c == 0 ? U' ' : c;
}

int Session::fg(int row, int col) const {
  VTermColor c = cell(row, col).fg;
  // A direct RGB colour has no palette index and gives -1 too.
  return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_FG(&c) ? c.indexed.idx : -1;
}

int Session::bg(int row, int col) const {
  VTermColor c = cell(row, col).bg;
  return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c) ? c.indexed.idx : -1;
}

std::pair<int, int> Session::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

int Session::rows() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  return rows;
}

int Session::cols() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  return cols;
}

std::string Session::row_text(int row) const {
  std::string out;
  // Byte offsets are not columns: after one three-byte glyph in column 0, column 1 starts at byte
  // 3.
  for (int c = 0, n = cols(); c < n; ++c) append_utf8(out, ch(row, c));
  return out;
}

std::string Session::screen_text() const {
  std::string out;
  for (int r = 0, n = rows(); r < n; ++r) out += row_text(r) + "\n";
  return out;
}

void Session::resize(int rows, int cols) {
  // The emulator comes first: the ioctl below makes the kernel send SIGWINCH, and the redraw that
  // follows must meet a screen of the new size.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

void Session::signal(int signal) { ::kill(pid_, signal); }

std::optional<int> Session::wait_exit(std::chrono::milliseconds deadline) {
  if (reaped_) return std::nullopt;
  const auto end = Clock::now() + deadline;
  // Reading on keeps the program from blocking on a full terminal buffer before it can exit.
  while (pump(ms_until(end)) && Clock::now() < end) {
  }
  // Set before reap(), which collects the child even when it has to kill it, so the destructor
  // leaves the pid alone.
  reaped_ = true;
  return reap(pid_, end);
}

}  // namespace pty
