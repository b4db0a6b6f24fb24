// Code page 437 and Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The glyph a PC shows for the byte; bytes 0 to 31 and 127 have their picture glyphs.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is `ch`; plain ASCII maps to itself.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

}  // namespace console
