// The BIOS keyboard queue, filled by the console with keys and the input events beside them.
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

namespace {

void drop_leading_events() {
  while (!g_keys.empty() && !g_keys.front().is_key()) g_keys.pop_front();
}

Input take_front() {
  Input front = g_keys.front();
  g_keys.pop_front();
  return front;
}

// Shows the screen and, while no input comes, runs the task when its time has come (and any
// task it asks for after it). Input that is waiting puts off no task whose time has come.
void wait_for_input(bool keys_only) {
  if (keys_only) drop_leading_events();
  if (!g_keys.empty()) {
    detail::run_due_wait_tasks(false);
    return;
  }
  present();
  auto& console = attached_console();
  for (;;) {
    const std::optional<Nanos> due = detail::run_due_wait_tasks(true);
    if (!g_keys.empty()) return;
    console.wait_keys(g_keys, due);
    if (keys_only) drop_leading_events();
    if (!g_keys.empty()) return;
  }
}

}  // namespace

std::optional<Nanos> detail::run_due_wait_tasks(bool shown) {
  auto& console = attached_console();
  bool ran = false;
  while (g_wait_task != nullptr && (!g_wait_until || console.now() >= *g_wait_until)) {
    if (!shown) present();
    bool (*task)() = std::exchange(g_wait_task, nullptr);
    g_wait_until.reset();
    shown = !task();
    ran = true;
  }
  if (ran && !shown) present();
  if (g_wait_task == nullptr) return std::nullopt;
  return g_wait_until;
}

bool key_waiting() {
  g_keys_watched = true;
  drop_leading_events();
  // Until a key, or until the console has nothing more (it may hand events over one at a time).
  while (g_keys.empty()) {
    attached_console().poll_keys(g_keys);
    if (g_keys.empty()) break;
    drop_leading_events();
  }
  return !g_keys.empty();
}

std::uint16_t read_key() {
  wait_for_input(true);
  return take_front().key;
}

bool input_waiting() {
  g_keys_watched = true;
  if (g_keys.empty()) attached_console().poll_keys(g_keys);
  return !g_keys.empty();
}

Input read_input() {
  wait_for_input(false);
  return take_front();
}

void set_mouse_reporting(bool on) { attached_console().set_mouse_reporting(on); }

}  // namespace pc
