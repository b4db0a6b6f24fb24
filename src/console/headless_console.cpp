#include "console/headless_console.h"

#include "translation/keymap.h"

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

void HeadlessConsole::push_paste(std::string_view text) {
  script_.push_back(pc::Input::paste_start());
  push_text(text);
  script_.push_back(pc::Input::paste_end());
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
  while (!script_.empty()) {
    const pc::Input next = script_.front();
    script_.pop_front();
    if (next.kind == pc::Input::Kind::kMouse && !mouse_reporting_) continue;
    keys.push_back(next);
    return;
  }
}

// A timed wait types the next key only while none is waiting: a key typed during a pause that
// does not read the keyboard stays queued, and the keys after it are typed when the program is
// ready for them, so the hook still sees the screen before each.
void HeadlessConsole::wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) {
  const std::size_t before = keys.size();
  if (!script_.empty() && !(deadline && !keys.empty())) poll_keys(keys);
  if (keys.size() > before) return;
  if (!deadline) throw ScriptExhausted();
  if (*deadline > now_) now_ = *deadline;  // the virtual clock jumps
}

}  // namespace console
