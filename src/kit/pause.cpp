// Timed pauses over the BIOS tick count, with the skip and quit keys watched.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "kit/kit.h"

namespace {

constexpr int kTicksPerSecond = 18;  // not 18.2: one second of hiber is about 0.989 s
constexpr int kSkipKey = 1;          // Ctrl+A
constexpr int kQuitKey = 3;          // Ctrl+C
constexpr int kQuitScreenAttr = 0x07;

// The console is told while the skip and quit keys are watched, also when the quit key ends
// the pause by ending the program.
struct PauseKeysWatched {
  PauseKeysWatched() { pc::watch_pause_keys(true); }
  ~PauseKeysWatched() { pc::watch_pause_keys(false); }
  PauseKeysWatched(const PauseKeysWatched&) = delete;
  PauseKeysWatched& operator=(const PauseKeysWatched&) = delete;
};

}  // namespace

void nap(int ticks, char keyflush) {
  if (ticks <= 0) return;
  const bool watch = keyflush == 'Y';
  std::optional<PauseKeysWatched> watched;
  if (watch) watched.emplace();
  // The tick count runs on past the 16-bit word's wrap, so the end is one number to wait for.
  const std::uint64_t end = pc::tick_count() + static_cast<std::uint64_t>(ticks);
  for (;;) {
    // Every key waiting is looked at before the wait goes on: the skip key may be among them.
    while (watch && v_kstat() != 0)
      if (chkesc() != 0) return;
    if (pc::tick_count() >= end) return;
    pc::wait_for_tick(end, watch);
  }
}

void hiber(int seconds) {
  // The tick count is a 16-bit signed product: a longer request waits the longest count that
  // fits, and one below the range waits nothing, as any negative count does.
  long long product = static_cast<long long>(seconds) * kTicksPerSecond;
  product = std::clamp<long long>(product, INT16_MIN, INT16_MAX);
  nap(static_cast<int>(product), 'Y');
}

int chkesc() {
  if (v_kstat() == 0) return 0;
  int ch = v_getch() & 0x7F;
  if (ch == kSkipKey) return 1;
  if (ch == kQuitKey) {
    // The kit is left as it is: the screen is blanked, not restored.
    v_cls(kQuitScreenAttr);
    v_locate(0, 0, 0);
    pc::present();
    pc::dos_exit(0);
  }
  return 0;
}
