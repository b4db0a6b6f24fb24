// The VGA text mode's sixteen colours as 24-bit values (0xRRGGBB), by PC colour number: what a
// direct-colour terminal is sent and what the web page paints.
#pragma once

namespace console {

inline constexpr int kVgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace console
