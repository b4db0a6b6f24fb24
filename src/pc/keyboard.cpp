// The BIOS keyboard queue, filled by the console.
#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
KeyQueue g_keys;
bool g_keys_watched = false;
}  // namespace

void detail::reset_keyboard() {
  g_keys.clear();
  g_keys_watched = false;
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
    while (g_keys.empty()) attached_console().wait_keys(g_keys, std::nullopt);
  }
  std::uint16_t key = g_keys.front();
  g_keys.pop_front();
  return key;
}

}  // namespace pc
