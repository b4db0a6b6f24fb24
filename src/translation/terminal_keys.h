// The keys a terminal's sequences stand for, reduced to what the key map needs, and their
// translation into BIOS codes. Pure, so tests can feed these functions directly.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

enum class TermKey : std::uint8_t {
  kChar,  // a character, in `ch`
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kInsert,
  kDelete,
  kBackTab,
  kBackspace,
  kEnter,
  kFunction,  // F1 to F12, in `number`
  kOther,     // a key the PC does not have
};

// Modifier bits, as xterm encodes them (its parameter minus one).
namespace term_mod {
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 2;
constexpr std::uint8_t kCtrl = 4;
}  // namespace term_mod

struct TermInput {
  TermKey key = TermKey::kOther;
  char32_t ch = 0;
  int number = 0;
  std::uint8_t mods = 0;

  static constexpr TermInput character(char32_t c) { return {TermKey::kChar, c, 0, 0}; }
  static constexpr TermInput named(TermKey k, std::uint8_t mods = 0) { return {k, 0, 0, mods}; }
  static constexpr TermInput function(int n, std::uint8_t mods = 0) {
    return {TermKey::kFunction, 0, n, mods};
  }
  bool operator==(const TermInput&) const = default;
};

// The BIOS code of one input; nothing when the PC cannot type it.
std::optional<std::uint16_t> bios_code_for_input(const TermInput& input);

}  // namespace console
