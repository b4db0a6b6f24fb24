// Recognising the display adapter from what the BIOS, the status port and the mouse driver tell.
#include "hw/hw.h"
#include "pc/pc.h"

int adapter;

void reset_hw_state() { adapter = 0; }

namespace {
constexpr int kMonoStatusReads = 4097;
constexpr std::uint8_t kRetraceBit = 0x80;
enum InitialMode { kOtherAdapter = 0, kColour40 = 1, kColour80 = 2, kMono80 = 3 };
}  // namespace

int getAdapter() {
  const pc::Hardware& hw = pc::hardware();
  if (hw.functionality_call) return 'V';
  int initial = (hw.equipment >> 4) & 3;
  int mode = getMode();
  int code = 'O';
  if (hw.ega_info != 0) return 'E';
  if (initial == kMono80) {
    code = 'M';
    // A Hercules card toggles the vertical retrace bit; a plain monochrome adapter never does.
    for (int i = 0; i < kMonoStatusReads; ++i) {
      if (hw.port_3ba && (hw.port_3ba() & kRetraceBit)) {
        code = 'H';
        break;
      }
    }
    return code;
  }
  if (initial == kColour80 || initial == kOtherAdapter) return mode == 2 ? 'Q' : 'C';
  return code;
}

int getMode() { return pc::video_mode() & 0xFF; }

int mouse_present() {
  const pc::Hardware& hw = pc::hardware();
  return hw.mouse_status == 0 ? 0 : hw.mouse_buttons;
}
