// Timed pauses over the BIOS tick word, with the skip and quit keys watched.
#include <algorithm>
#include <cstdint>

#include "pc/pc.h"
#include "shell/shell.h"

namespace {

// The low word of the BIOS tick count at 0040:006C, read through `*loc` as through a far
// pointer into the BIOS data area.
struct TickWordPointer {
  int operator*() const { return pc::tick_word(); }
};
const TickWordPointer loc;

constexpr int kTicksPerSecond = 18;  // not 18.2: one second of hiber is about 0.989 s
constexpr int kSkipKey = 1;          // Ctrl+A
constexpr int kQuitKey = 3;          // Ctrl+C
constexpr int kQuitScreenAttr = 0x07;

}  // namespace

void nap(int ticks, char keyflush) {
  int last = *loc;
  int seen = 0;
  while (seen < ticks) {
    if (keyflush == 'Y' && chkesc() != 0) return;
    // Only a change counts, so the wrap from 0xFFFF to 0 is a tick like any other.
    int now = *loc;
    if (now != last) {
      ++seen;
      last = now;
    }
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
