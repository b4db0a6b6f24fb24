// The machine as a whole: which console it runs on, and its reset.
#include <sys/statvfs.h>

#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
Console* g_console = nullptr;
Hardware g_hardware;
std::string g_program_path;

std::optional<std::uint64_t> statvfs_free_space() {
  struct statvfs fs {};
  if (statvfs(".", &fs) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes, so 1000 blocks of 4096 give 4096000; both are
  // widened first to multiply in 64 bits.
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}
}  // namespace

void attach(Console& console) {
  g_console = &console;
  detail::reset_video();
  detail::reset_keyboard();
  detail::reset_timer();
  detail::reset_dos();
  // Replaces every field, so what was set through hardware() before attaching is lost; the program
  // path stays.
  g_hardware = Hardware{};
  if (!console.has_colours()) {
    g_hardware.functionality_call = false;
    g_hardware.equipment = 0x0030;
  }
  // A fresh Hardware holds empty functions, and calling an empty std::function throws, so both are
  // filled here.
  g_hardware.port_3ba = [] { return std::uint8_t{0}; };
  g_hardware.free_space = statvfs_free_space;
}

// Needs attach() first, since the pointer starts null.
Console& attached_console() { return *g_console; }
bool console_attached() { return g_console != nullptr; }

Hardware& hardware() { return g_hardware; }

void set_program_path(std::string path) { g_program_path = std::move(path); }
const std::string& program_path() { return g_program_path; }

}  // namespace pc
