// The BIOS tick count: 1193182 / 65536 ticks a second since midnight.
#include "pc/pc.h"
#include "pc/state.h"

namespace pc {

namespace {
constexpr std::uint64_t kPitHz = 1193182;
constexpr std::uint64_t kTickDivisor = 65536;

bool g_have_last = false;
std::uint16_t g_last = 0;
int g_repeats = 0;  // reads in a row that found the same value

}  // namespace

std::uint64_t ticks_at(Nanos t) {
  auto us =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t).count());
  return us * kPitHz / kTickDivisor / 1000000;
}

// A microsecond past the first whole microsecond at which the count reads `ticks`.
Nanos start_of_tick(std::uint64_t ticks) {
  std::uint64_t us = (ticks * kTickDivisor * 1000000 + kPitHz - 1) / kPitHz;
  return std::chrono::microseconds(us + 1);
}

void detail::reset_timer() {
  g_have_last = false;
  g_repeats = 0;
}

std::uint16_t tick_word() {
  auto& console = attached_console();
  bool watching = detail::take_keys_watched();
  std::uint64_t ticks = ticks_at(console.now());
  bool same = g_have_last && static_cast<std::uint16_t>(ticks) == g_last;
  g_repeats = same ? g_repeats + 1 : 0;
  // One repeat may be a fresh start within the same tick; a second is a polling loop: sleep to
  // the next tick, or until a key it is watching for.
  if (g_repeats >= 2) {
    Nanos deadline = start_of_tick(ticks + 1);
    auto& keys = detail::key_queue();
    while (console.now() < deadline) {
      std::size_t before = keys.size();
      console.wait_keys(keys, deadline);
      if (watching && keys.size() > before) break;
    }
    ticks = ticks_at(console.now());
    if (static_cast<std::uint16_t>(ticks) != g_last) g_repeats = 0;
  }
  g_have_last = true;
  g_last = static_cast<std::uint16_t>(ticks);
  return g_last;
}

std::uint64_t tick_count() { return ticks_at(attached_console().now()); }

void wait_for_tick(std::uint64_t ticks, bool or_key) {
  auto& console = attached_console();
  auto& keys = detail::key_queue();
  const Nanos deadline = start_of_tick(ticks);
  // A wait that a key ends is a wait for input (its caller has shown the screen): a task asked
  // for before it runs in its time.
  for (;;) {
    std::optional<Nanos> due = or_key ? detail::run_due_wait_tasks(true) : std::nullopt;
    if ((or_key && !keys.empty()) || console.now() >= deadline) return;
    console.wait_keys(keys, due && *due < deadline ? *due : deadline);
  }
}

}  // namespace pc
