#include "console/terminfo_keys.h"

#include <string>

// Last: terminfo's header defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace console {

namespace {

using namespace term_mod;

const char* string_cap(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1) || *text == '\0') return nullptr;
  return text;
}

struct Cap {
  const char* name;
  TermInput input;
};

TermInput named(TermKey key, std::uint8_t mods = 0) { return TermInput::named(key, mods); }

}  // namespace

void add_terminfo_keys(KeyTable& table) {
  const Cap kCaps[] = {
      {"kcuu1", named(TermKey::kUp)},
      {"kcud1", named(TermKey::kDown)},
      {"kcub1", named(TermKey::kLeft)},
      {"kcuf1", named(TermKey::kRight)},
      {"khome", named(TermKey::kHome)},
      {"kend", named(TermKey::kEnd)},
      {"kpp", named(TermKey::kPgUp)},
      {"knp", named(TermKey::kPgDn)},
      {"kich1", named(TermKey::kInsert)},
      {"kdch1", named(TermKey::kDelete)},
      {"kcbt", named(TermKey::kBackTab)},
      {"kbs", named(TermKey::kBackspace)},
      {"kent", named(TermKey::kEnter)},
      {"kfnd", named(TermKey::kHome)},  // vt220's Find and Select, where Home and End are
      {"kslt", named(TermKey::kEnd)},
      // The keypad's corners, where a terminal sends them as keys of their own (an SS3 keypad
      // sequence types its digit instead).
      {"ka1", named(TermKey::kHome)},
      {"kc1", named(TermKey::kEnd)},
      {"ka3", named(TermKey::kPgUp)},
      {"kc3", named(TermKey::kPgDn)},
      {"kri", named(TermKey::kUp, kShift)},
      {"kind", named(TermKey::kDown, kShift)},
  };
  for (const Cap& cap : kCaps)
    if (const char* text = string_cap(cap.name)) table.add(text, cap.input, KeySource::kTerminfo);

  // Modified keys: "kLFT" is Shift+Left, "kLFT3" to "kLFT8" the other modifier sums (xterm's
  // parameter); all but the Shift forms of Left and Right are extended names.
  struct Name {
    const char* base;
    TermKey key;
  };
  constexpr Name kNames[] = {{"kUP", TermKey::kUp},     {"kDN", TermKey::kDown},
                             {"kLFT", TermKey::kLeft},  {"kRIT", TermKey::kRight},
                             {"kHOM", TermKey::kHome},  {"kEND", TermKey::kEnd},
                             {"kPRV", TermKey::kPgUp},  {"kNXT", TermKey::kPgDn},
                             {"kIC", TermKey::kInsert}, {"kDC", TermKey::kDelete}};
  for (const Name& name : kNames) {
    for (int m = 2; m <= 8; ++m) {
      std::string cap = std::string(name.base) + (m == 2 ? "" : std::to_string(m));
      if (const char* text = string_cap(cap.c_str()))
        table.add(text, named(name.key, static_cast<std::uint8_t>(m - 1)), KeySource::kTerminfo);
    }
  }

  // kf0 is a function key the PC lacks: its sequence does nothing.
  for (int n = 0; n <= 63; ++n) {
    const std::string cap = "kf" + std::to_string(n);
    if (const char* text = string_cap(cap.c_str()))
      table.add(text, numbered_function_key(n), KeySource::kTerminfoFunction);
  }
}

KeypadModes keypad_modes() {
  constexpr std::string_view kApplicationKeypad = "\033=";  // DECKPAM
  constexpr std::string_view kNumericKeypad = "\033>";      // DECKPNM
  KeypadModes modes;
  const char* on = string_cap("smkx");
  const char* off = string_cap("rmkx");
  if (on) modes.on = on;
  if (off) modes.off = off;
  bool numeric = false;
  for (auto at = modes.on.find(kApplicationKeypad); at != std::string::npos;
       at = modes.on.find(kApplicationKeypad, at)) {
    modes.on.erase(at, kApplicationKeypad.size());
    numeric = true;
  }
  if (numeric) modes.on += kNumericKeypad;
  return modes;
}

}  // namespace console
