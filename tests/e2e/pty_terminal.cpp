#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int ms_until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

ExitStatus decode(int wstatus) {
  ExitStatus status;
  if (WIFEXITED(wstatus)) {
    status.exited = true;
    status.code = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    status.signalled = true;
    status.signal = WTERMSIG(wstatus);
  }
  return status;
}

// Waits for the child until the deadline; kills it then.
ExitStatus reap(pid_t pid, Clock::time_point end) {
  int wstatus = 0;
  while (true) {
    pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) return decode(wstatus);
    if (done < 0 && errno != EINTR) fail("waitpid");
    if (Clock::now() >= end) break;
    ::poll(nullptr, 0, 10);  // the child has closed its output; it is only being collected
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &wstatus, 0);
  ExitStatus status;
  status.timed_out = true;
  return status;
}

// In the child, before exec: default signal handling, no core files, the argument vector.
void prepare_child() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

[[noreturn]] void exec_child(const std::string& binary, const std::vector<std::string>& args);

// As a job-control shell does: the job gets a process group of its own and the terminal's
// foreground, this process waits for it and ends as it ended.
[[noreturn]] void run_as_job(const std::string& binary, const std::vector<std::string>& args) {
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
  while (::waitpid(job, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(wstatus)) {
    ::signal(WTERMSIG(wstatus), SIG_DFL);
    ::raise(WTERMSIG(wstatus));
  }
  ::_exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 125);
}

[[noreturn]] void exec_child(const std::string& binary, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  std::fprintf(stderr, "exec %s: %s\n", binary.c_str(), std::strerror(errno));
  ::_exit(127);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

int utf8_length(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Whether `on` last occurs before a later `off` (or never occurs).
bool switched_back(const std::string& output, const std::string& on, const std::string& off) {
  auto last_on = output.rfind(on);
  if (last_on == std::string::npos) return true;
  return output.find(off, last_on + on.size()) != std::string::npos;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvanex-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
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

  vt_ = vterm_new(launch.rows, launch.cols);
  vterm_set_utf8(vt_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtyTerminal::on_settermprop;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &PtyTerminal::on_output, this);

  std::vector<std::pair<std::string, std::string>> env = {{"TERM", "xterm-256color"},
                                                          {"LANG", "C.UTF-8"},
                                                          {"LC_ALL", "C.UTF-8"},
                                                          {"LINES", ""},
                                                          {"COLUMNS", ""}};
  env.insert(env.end(), launch.env.begin(), launch.env.end());

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(launch.rows);
  ws.ws_col = static_cast<unsigned short>(launch.cols);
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
    if (::chdir(cwd_.c_str()) != 0) ::_exit(126);
    if (launch.as_job) run_as_job(launch.binary, launch.args);
    exec_child(launch.binary, launch.args);
  }
}

PtyTerminal::~PtyTerminal() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
  }
  ::close(master_);
  vterm_free(vt_);
}

int PtyTerminal::on_settermprop(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean;
  return 1;
}

void PtyTerminal::on_output(const char* bytes, std::size_t size, void* user) {
  static_cast<PtyTerminal*>(user)->write_master(bytes, size);
}

void PtyTerminal::write_master(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(master_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the program has gone; keys to nobody are dropped
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool PtyTerminal::pump(std::chrono::milliseconds timeout) {
  if (closed_) return false;
  pollfd pfd{master_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buf[4096];
  ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  closed_ = true;  // EIO: every slave descriptor is closed
  return false;
}

bool PtyTerminal::wait_for(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  while (true) {
    if (pred()) return true;
    if (Clock::now() >= end) return false;
    if (!pump(std::chrono::milliseconds(ms_until(end)))) return pred();
  }
}

bool PtyTerminal::wait_text(int row, int col, const std::string& want,
                            std::chrono::milliseconds deadline) {
  int count = utf8_length(want);
  return wait_for([&] { return text(row, col, count) == want; }, deadline);
}

VTermScreenCell PtyTerminal::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return c;
}

char32_t PtyTerminal::ch(int row, int col) const {
  char32_t c = cell(row, col).chars[0];
  return c == 0 ? U' ' : c;
}

std::string PtyTerminal::text(int row, int col, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) append_utf8(out, ch(row, col + i));
  return out;
}

std::string PtyTerminal::row_text(int row) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  return text(row, 0, cols);
}

std::string PtyTerminal::screen_text() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  for (int r = 0; r < rows; ++r) out += row_text(r) + "\n";
  return out;
}

int PtyTerminal::fg(int row, int col) const {
  VTermColor c = cell(row, col).fg;
  return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_FG(&c) ? c.indexed.idx : -1;
}

int PtyTerminal::bg(int row, int col) const {
  VTermColor c = cell(row, col).bg;
  return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c) ? c.indexed.idx : -1;
}

Position PtyTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void PtyTerminal::send_keys(const std::string& bytes) { write_master(bytes.data(), bytes.size()); }

void PtyTerminal::key(VTermKey key, VTermModifier mod) { vterm_keyboard_key(vt_, key, mod); }

void PtyTerminal::unichar(char32_t c, VTermModifier mod) { vterm_keyboard_unichar(vt_, c, mod); }

void PtyTerminal::function_key(int n, VTermModifier mod) {
  vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
}

void PtyTerminal::type(const std::string& ascii) {
  for (unsigned char c : ascii) unichar(c);
}

void PtyTerminal::pass(std::chrono::milliseconds time) {
  wait_for([] { return false; }, time);
}

void PtyTerminal::flood(const std::string& bytes, std::chrono::milliseconds time) {
  std::string block;
  while (block.size() < 4096) block += bytes;
  // Never blocked by a program that stops reading.
  const int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  auto end = Clock::now() + time;
  while (!closed_ && Clock::now() < end) {
    pollfd fd{master_, POLLIN | POLLOUT, 0};
    if (::poll(&fd, 1, 1) <= 0) continue;
    if (fd.revents & POLLOUT)
      if (::write(master_, block.data(), block.size()) < 0 && errno != EAGAIN && errno != EINTR)
        break;
    if (fd.revents & (POLLIN | POLLHUP)) pump(0ms);
  }
  ::fcntl(master_, F_SETFL, flags);
}

void PtyTerminal::garble(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::resize(int rows, int cols) {
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

void PtyTerminal::kill(int signal) { ::kill(pid_, signal); }

void PtyTerminal::kill_foreground(int signal) {
  const pid_t group = ::tcgetpgrp(master_);
  if (group > 0) ::kill(-group, signal);
}

bool PtyTerminal::foreground_stopped() const {
  const pid_t group = ::tcgetpgrp(master_);
  if (group <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(group) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto after_name = line.rfind(')');
  return after_name != std::string::npos && line.size() > after_name + 2 &&
         line[after_name + 2] == 'T';
}

ExitStatus PtyTerminal::wait_exit(std::chrono::milliseconds deadline) {
  if (status_) return *status_;
  auto end = Clock::now() + deadline;
  while (pump(std::chrono::milliseconds(ms_until(end))) && Clock::now() < end) {
  }
  status_ = reap(pid_, end);
  return *status_;
}

bool PtyTerminal::termios_restored() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

bool PtyTerminal::left_alt_screen() const {
  return !alt_screen_ && switched_back(output_, "\033[?1049h", "\033[?1049l");
}

bool PtyTerminal::paste_mode_off_at_end() const {
  return output_.find("\033[?2004h") != std::string::npos &&
         switched_back(output_, "\033[?2004h", "\033[?2004l");
}

bool PtyTerminal::cursor_shown_at_end() const {
  return cursor_visible_ && switched_back(output_, "\033[?25l", "\033[?25h");
}

PlainRun run_plain(const std::vector<std::string>& args, bool stdin_terminal,
                   const std::string& binary, const std::filesystem::path& cwd) {
  int out_pipe[2], err_pipe[2];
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
    prepare_child();
    ::setsid();
    ::dup2(in_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    exec_child(binary, args);
  }
  ::close(in_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  PlainRun run;
  auto end = Clock::now() + 5s;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0 && Clock::now() < end) {
    if (::poll(fds, 2, ms_until(end)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  run.status = reap(pid, end);
  for (auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  if (pty_master >= 0) ::close(pty_master);
  return run;
}

}  // namespace e2e
