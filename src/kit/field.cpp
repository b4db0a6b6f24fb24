// The one-line text field of immediate mode: overtype editing until an ending key.
#include <algorithm>
#include <cstring>
#include <string>

#include "kit/state.h"

namespace {

bool ends_field(std::uint16_t key) {
  switch (key) {
    case bios::kEnter:
    case bios::kEsc:
    case bios::kTab:
    case bios::kShiftTab:
    case bios::kUp:
    case bios::kDown:
      return true;
    default:
      return false;
  }
}

// Removes the character at `at`, closing up the rest and leaving a space at the end.
void delete_at(std::string& text, int at) {
  text.erase(static_cast<std::size_t>(at), 1);
  text.push_back(' ');
}

}  // namespace

using namespace kit::detail;

int wn_gtext(int /*mode*/, int /*frm*/, int /*fld*/, WINDOWPTR wn, int row, int col,
             const char* prompt, int fattr, char fill, int len, char* buf, const char* /*help*/,
             const char* /*valid*/) {
  WINDOW* w = find(wn);
  if (w == nullptr || buf == nullptr || len < 1) return -1;
  raise(*w);
  if (prompt != nullptr && *prompt != '\0') {
    wn_puts(wn, row, col, prompt);
    col = add_clamped(col, static_cast<long long>(std::strlen(prompt)));
  }
  auto attr = static_cast<std::uint8_t>(shown_attribute(fattr));

  // What follows an early terminator counts as spaces: it is not part of the text.
  std::string text(static_cast<std::size_t>(len), ' ');
  for (int i = 0; i < len && buf[i] != '\0'; ++i) text[static_cast<std::size_t>(i)] = buf[i];

  int at = 0;
  // Inside a paste only its first line is typed, as far as the field reaches; the rest of the
  // paste (its other lines above all, which the screen behind would take as keys) is dropped.
  bool pasting = false;
  bool paste_taken = false;  // its first line has ended, or filled the field
  int last = len - 1;
  for (;;) {
    for (int i = 0; i < len; ++i) {
      char ch = text[static_cast<std::size_t>(i)];
      put(*w, row, add_clamped(col, i), static_cast<std::uint8_t>(ch == ' ' ? fill : ch), attr);
    }
    w->out_row = row;
    w->out_col = add_clamped(col, at);
    show(*w);
    track_cursor(*w);

    const pc::Input input = pc::read_input();
    if (input.kind == pc::Input::Kind::kPasteStart || input.kind == pc::Input::Kind::kPasteEnd) {
      pasting = input.kind == pc::Input::Kind::kPasteStart;
      paste_taken = false;
      continue;
    }
    if (!input.is_key()) continue;
    const std::uint16_t key = input.key;
    int ch = bios::char_of(key);
    if (pasting) {
      if (paste_taken) continue;
      if (key == bios::kEnter) {
        paste_taken = true;
      } else if (ch >= 32 && ch <= 126) {
        text[static_cast<std::size_t>(at)] = static_cast<char>(ch);
        if (at < last)
          ++at;
        else
          paste_taken = true;
      }
      continue;
    }
    if (ends_field(key)) {
      std::memcpy(buf, text.data(), static_cast<std::size_t>(len));
      buf[len] = '\0';
      return key;
    }
    if (ch >= 32 && ch <= 126) {
      text[static_cast<std::size_t>(at)] = static_cast<char>(ch);
      if (at < last) ++at;
    } else if (key == bios::kLeft) {
      if (at > 0) --at;
    } else if (key == bios::kRight) {
      if (at < last) ++at;
    } else if (key == bios::kHome) {
      at = 0;
    } else if (key == bios::kEnd) {
      auto end = text.find_last_not_of(' ');
      at = end == std::string::npos ? 0 : std::min(static_cast<int>(end) + 1, last);
    } else if (key == bios::kBackspace) {
      if (at > 0) delete_at(text, --at);
    } else if (key == bios::kDelete) {
      delete_at(text, at);
    }
  }
}
