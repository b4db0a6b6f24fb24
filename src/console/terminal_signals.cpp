#include "console/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>

#include "console/console.h"

namespace console::term_signals {

namespace {

// Every signal whose default action ends the process, sorted by how it is handled. Those sent
// from outside are left to the key wait, which puts the terminal back and ends by the signal;
// those that come from what the program itself runs into put it back at once. SIGKILL cannot
// be caught, and the file-size limit is ignored so that a write past it fails (EFBIG) as any
// failing write does. The real-time signals are requests from outside as well.
constexpr int kTerminateSignals[] = {SIGHUP,    SIGTERM, SIGINT,   SIGQUIT, SIGUSR1,
                                     SIGUSR2,   SIGALRM, SIGPIPE,  SIGPOLL, SIGPROF,
                                     SIGVTALRM, SIGPWR,  SIGSTKFLT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,
                                 SIGILL,  SIGSYS,  SIGTRAP, SIGXCPU};

std::atomic<int> g_terminate{0};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_resumed{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_program_mode{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

int g_wake[2] = {-1, -1};

// The restore string a crash writes, whatever its length. Each install keeps its own copy and
// publishes it whole; none is freed, since a handler may be writing an earlier one.
std::deque<std::string> g_crash_restores;
std::atomic<const std::string*> g_crash_restore{nullptr};
termios g_modes{};

void wake() {
  const int saved = errno;
  [[maybe_unused]] ssize_t n = ::write(g_wake[1], "!", 1);
  errno = saved;
}

void set_handler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

void run_exit_cleanup() {
  if (auto cleanup = pc::signal_exit_cleanup()) cleanup();
}

// The saved modes on standard input at once; tcsetattr is not restarted after a signal.
void set_saved_modes() {
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &g_modes) != 0 && errno == EINTR) {
  }
}

void default_action(int signal) {
  set_handler(signal, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

void on_terminate(int signal) {
  const int saved = errno;
  // Outside program mode there is nothing to put back: end at once.
  if (!g_program_mode.load()) {
    run_exit_cleanup();
    default_action(signal);
  }
  g_terminate.store(signal);
  wake();
  errno = saved;
}

void on_stop(int signal) {
  const int saved = errno;
  if (!g_program_mode.load()) {
    default_action(signal);  // stopped here until continued
    set_handler(SIGTSTP, on_stop, SA_RESTART);
  } else {
    g_stop.store(true);
    wake();
  }
  errno = saved;
}

void on_resume(int) {
  g_resumed.store(true);
  wake();
}

void on_resize(int) {
  g_resized.store(true);
  wake();
}

void on_crash(int signal) {
  const int saved = errno;
  if (g_program_mode.load()) {
    if (const std::string* restore = g_crash_restore.load()) write_all(STDOUT_FILENO, *restore);
    set_saved_modes();
  }
  run_exit_cleanup();
  default_action(signal);
  errno = saved;
}

}  // namespace

void install(std::string_view crash_restore, const termios& modes) {
  g_crash_restores.emplace_back(crash_restore);
  g_crash_restore.store(&g_crash_restores.back());
  g_modes = modes;
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;

  auto on_request = [](int s) {
    struct sigaction inherited {};
    ::sigaction(s, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) set_handler(s, on_terminate, 0);  // nohup stays nohup
  };
  for (int s : kTerminateSignals) on_request(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) on_request(s);
  for (int s : kCrashSignals) set_handler(s, on_crash, SA_RESETHAND | SA_NODEFER);
  set_handler(SIGXFSZ, SIG_IGN, 0);
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  set_handler(SIGCONT, on_resume, SA_RESTART);
  set_handler(SIGWINCH, on_resize, SA_RESTART);
}

void set_program_mode(bool on) { g_program_mode.store(on); }

Pending take() {
  Pending p;
  p.terminate = g_terminate.exchange(0);
  p.stop = g_stop.exchange(false);
  p.resumed = g_resumed.exchange(false);
  p.resized = g_resized.exchange(false);
  return p;
}

int wake_fd() { return g_wake[0]; }

// One read: whatever it leaves wakes the next poll, which comes back here.
void drain_wake() {
  char buffer[64];
  if (g_wake[0] >= 0) [[maybe_unused]]
    ssize_t n = ::read(g_wake[0], buffer, sizeof buffer);
}

void end_by(int signal) {
  if (auto task = pc::take_signal_end_task()) task();
  run_exit_cleanup();
  default_action(signal);
  ::_exit(128 + signal);  // only if the signal did not end the process
}

void stop_now() {
  default_action(SIGTSTP);
  set_handler(SIGTSTP, on_stop, SA_RESTART);
}

}  // namespace console::term_signals
