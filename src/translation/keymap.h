// Translation of typed characters into BIOS keyboard codes (pure functions over tables).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The BIOS code of a byte typed on a US keyboard: ASCII with its scan code, Ctrl+letter
// (1 to 26) with the letter's scan code, Enter/Tab/Backspace/Esc as their keys, DEL as
// Backspace, other bytes (code page 437 from 128 up) with scan code 0.
std::uint16_t bios_code_for_byte(std::uint8_t byte);

// The BIOS code of a Unicode character typed at the terminal; nothing when code page 437
// cannot show it.
std::optional<std::uint16_t> bios_code_for_char(char32_t ch);

// The same key with Alt held: its Alt code, character byte 0 (no screen acts on it).
std::uint16_t alt_code_for(std::uint16_t code);

}  // namespace console
