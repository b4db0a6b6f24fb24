// The one stamp field of the executable (see checksum.h). The marker bytes appear nowhere else.
#include "hw/checksum.h"

namespace checksum {

volatile unsigned char korvanex_stamp[kFieldSize] = {
    0x4B, 0x56, 0x58, 0xA7, 0x53, 0x54, 0x4D, 0x50,  // marker
    0xE1, 0x0F, 0x9C, 0x36, 0xD2, 0x7B, 0x58, 0xC4,  //
    0x00, 0x00, 0x00, 0x00,                          // CRC, written by the build
    0x00, 0x00, 0x00, 0x00,                          // spare
};

}  // namespace checksum
