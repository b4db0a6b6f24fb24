// The BIOS keyboard queue, filled by the console.
#include <utility>

#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
KeyQueue g_keys;
bool g_keys_watched = false;
bool (*g_wait_task)() = nullptr;
std::optional<Nanos> g_wait_until;
}  // namespace

void detail::reset_keyboard() {
  g_keys.clear();
  g_keys_watched = false;
  g_wait_task = nullptr;
  g_wait_until.reset();
}

void before_next_wait(bool (*task)(), std::optional<Nanos> not_before) {
  g_wait_task = task;
  g_wait_until = not_before;
}

KeyQueue& detail::key_queue() { return g_keys; }

bool detail::take_keys_watched() {
  bool watched = g_keys_watched;
  g_keys_watched = false;
  return watched;
}

bool key_waiting() {
  g_keys_watched = true;
  if (g_keys.empty()) attached_console().poll_keys(g_keys);
  return !g_keys.empty();
}

std::uint16_t read_key() {
  if (g_keys.empty()) {
    present();
    auto& console = attached_console();
    while (bool (*task)() = std::exchange(g_wait_task, nullptr)) {
      const std::optional<Nanos> until = std::exchange(g_wait_until, std::nullopt);
      while (until && g_keys.empty() && console.now() < *until) console.wait_keys(g_keys, until);
      if (!g_keys.empty()) break;
      if (task()) present();
    }
    g_wait_task = nullptr;
    while (g_keys.empty()) console.wait_keys(g_keys, std::nullopt);
  }
  std::uint16_t key = g_keys.front();
  g_keys.pop_front();
  return key;
}

}  // namespace pc
