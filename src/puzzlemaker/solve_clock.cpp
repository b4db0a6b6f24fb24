// The time a puzzle took to solve, long pauses left out.
#include <algorithm>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

// A clock reading that goes back adds 0 and a gap of 90 seconds adds 60; either way the next gap
// starts from this reading.
void SolveClock::add_gap(std::int64_t now_ms) {
  total_ms_ += std::clamp<std::int64_t>(now_ms - last_ms_, 0, kPauseLimitMs);
  last_ms_ = now_ms;
}

void SolveClock::open(std::int64_t now_ms) {
  // Opening a clock that already runs counts the gap, as a key does.
  if (open_) add_gap(now_ms);
  open_ = true;
  last_ms_ = now_ms;
}

void SolveClock::key(std::int64_t now_ms) {
  if (!open_) return;
  add_gap(now_ms);
}

void SolveClock::close(std::int64_t now_ms) {
  if (open_) add_gap(now_ms);
  open_ = false;
}

std::string clock_text(std::int64_t ms) {
  // Part seconds are dropped, not rounded: 59,999 ms shows as 0:59. A negative time shows as 0:00.
  const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
  const std::int64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  auto two = [](std::int64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  if (h > 0) return std::to_string(h) + ":" + two(m) + ":" + two(sec);
  return std::to_string(m) + ":" + two(sec);
}

}  // namespace puzzlemaker
