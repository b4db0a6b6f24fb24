#include "console/headless_console.h"

#include "console/keymap.h"

namespace console {

using namespace std::chrono_literals;

// Ten in the morning: far from the midnight wrap of the tick count.
HeadlessConsole::HeadlessConsole() : now_(10h) {}

void HeadlessConsole::push(std::initializer_list<std::uint16_t> keys) {
  for (auto key : keys) script_.push_back(key);
}

void HeadlessConsole::push_text(std::string_view text) {
  for (unsigned char c : text) script_.push_back(bios_code_for_byte(c));
}

void HeadlessConsole::present(const ScreenMemory& screen) {
  ++presents_;
  if (on_key_wait) on_key_wait(screen);
}

void HeadlessConsole::present_frame(const ScreenMemory& screen) {
  ++frames_;
  if (on_frame) on_frame(screen);
}

// Keys arrive one at a time, so the program waits (and the hook runs) before each.
void HeadlessConsole::poll_keys(KeyQueue& keys) {
  if (script_.empty()) return;
  keys.push_back(script_.front());
  script_.pop_front();
}

// A timed wait types the next key only while none is waiting: a key typed during a pause that
// does not read the keyboard stays queued, and the keys after it are typed when the program is
// ready for them, so the hook still sees the screen before each.
void HeadlessConsole::wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) {
  if (script_.empty() || (deadline && !keys.empty())) {
    if (!deadline) throw ScriptExhausted();
    if (*deadline > now_) now_ = *deadline;  // the virtual clock jumps
    return;
  }
  poll_keys(keys);
}

}  // namespace console
