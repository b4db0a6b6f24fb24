// DOS services: program exit, the console read, drives and free space, plain output.
#include <unistd.h>

#include <atomic>
#include <utility>

#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
// -1 stands for none, since 0 could be a code itself.
int g_pending_scan = -1;  // second code of an extended key
std::atomic<SignalExitCleanup> g_signal_exit_cleanup{nullptr};
// A signal handler may load the cleanup, which is async-signal-safe only if the atomic takes no
// lock.
static_assert(std::atomic<SignalExitCleanup>::is_always_lock_free);
SignalEndTask g_signal_end_task = nullptr;
}  // namespace

void detail::reset_dos() { g_pending_scan = -1; }

// Leaves by exception, so statements after a call do not run.
void dos_exit(int status) { throw ProgramExit{status}; }

int dos_getch() {
  if (g_pending_scan >= 0) {
    int scan = g_pending_scan;
    g_pending_scan = -1;
    return scan;
  }
  std::uint16_t key = read_key();
  int ch = bios::char_of(key);
  if (ch == 0) {
    g_pending_scan = bios::scan_of(key);
    return 0;
  }
  return ch;
}

// A key delivered only by half counts as waiting, so a caller that polls first still gets its
// second code.
bool dos_kbhit() { return g_pending_scan >= 0 || key_waiting(); }

int dos_current_drive() { return 2; }

std::optional<std::uint64_t> dos_free_bytes(int drive) {
  // Drives count from 1 here but from 0 in dos_current_drive, so only 0 (the current drive) and 2
  // + 1 = 3 are answered.
  if (drive != 0 && drive != dos_current_drive() + 1) return std::nullopt;
  return hardware().free_space();
}

void at_signal_exit(void (*cleanup)()) { g_signal_exit_cleanup.store(cleanup); }
SignalExitCleanup signal_exit_cleanup() { return g_signal_exit_cleanup.load(); }
void before_signal_end(void (*task)()) { g_signal_end_task = task; }
SignalEndTask take_signal_end_task() { return std::exchange(g_signal_end_task, nullptr); }

void dos_write_stdout(std::string_view text) { attached_console().write_stdout(text); }
void dos_write_stderr(std::string_view text) { attached_console().write_stderr(text); }

bool dos_write_all(int fd, std::span<const std::uint8_t> bytes) {
  return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
void dos_clear_screen() { attached_console().clear_plain(); }
void sound_bell() { attached_console().bell(); }
void watch_pause_keys(bool on) { attached_console().set_pause_keys(on); }

FileStore store_file(const std::string& written, const std::string& path, bool replace) {
  if (!console_attached()) return FileStore::kStored;
  return attached_console().store_file(written, path, replace);
}

bool remove_file(const std::string& path) {
  if (unlink(path.c_str()) != 0) return false;
  file_removed(path);
  return true;
}

NameHold hold_name(const std::string& name) {
  return console_attached() ? attached_console().hold_name(name) : NameHold::kNoNeed;
}

void let_go_name(const std::string& name) {
  if (console_attached()) attached_console().let_go_name(name);
}

void file_removed(const std::string& path) {
  if (console_attached()) attached_console().file_removed(path);
}

}  // namespace pc
