// What the keyboard queue carries: BIOS keys and, beside them in arrival order, the events a
// PC program of its day could not see (mouse reports, the bounds of a paste).
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

// A mouse report at a PC cell (row 0-24, column 0-79), mapped from wherever the console shows
// the screen.
struct MouseEvent {
  enum class Action : std::uint8_t { kPress, kRelease, kWheelUp, kWheelDown };
  enum class Button : std::uint8_t { kNone, kLeft, kMiddle, kRight };
  Action action = Action::kPress;
  Button button = Button::kLeft;  // kNone for the wheel, and a release that does not say
  int row = 0;
  int col = 0;
  bool operator==(const MouseEvent&) const = default;
};

struct Input {
  enum class Kind : std::uint8_t {
    kKey,         // `key`, a 16-bit BIOS code
    kMouse,       // `mouse`
    kPasteStart,  // the keys up to kPasteEnd were pasted, not typed
    kPasteEnd,
  };
  Kind kind = Kind::kKey;
  std::uint16_t key = 0;
  MouseEvent mouse{};

  // Implicit: most of what the queue holds is keys.
  constexpr Input(std::uint16_t code) : key(code) {}  // NOLINT(google-explicit-constructor)
  static constexpr Input mouse_event(MouseEvent m) { return Input(Kind::kMouse, m); }
  static constexpr Input paste_start() { return Input(Kind::kPasteStart); }
  static constexpr Input paste_end() { return Input(Kind::kPasteEnd); }

  constexpr bool is_key() const { return kind == Kind::kKey; }
  bool operator==(const Input&) const = default;

 private:
  explicit constexpr Input(Kind k, MouseEvent m = {}) : kind(k), mouse(m) {}
};

// Keys and events, oldest first.
using KeyQueue = std::deque<Input>;

}  // namespace pc
