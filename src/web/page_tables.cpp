#include "web/page_tables.h"

#include <cstdio>

#include "cryptoquote/cryptoquote.h"
#include "translation/cp437.h"
#include "translation/vga_palette.h"
#include "web/page_events.h"

namespace web {

namespace {

using console::TermKey;

// Ctrl with these letters is the timed pause's skip key and quit key.
constexpr const char* kPauseKeys = "ac";

// The quote's lines inside the quote window (its frame at row 4, column 6; one blank row and
// one blank column inside the frame before the text).
constexpr int kQuoteTop = 6, kQuoteLeft = 8;

std::string js_string(char32_t ch) {
  char text[16];
  if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\')
    std::snprintf(text, sizeof text, "%c", static_cast<char>(ch));
  else
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(ch));
  return text;
}

std::string number(int n) { return std::to_string(n); }

}  // namespace

std::string page_tables_module() {
  std::string out = "// Written at build time from the program's tables: do not edit.\n";
  out += "export const GLYPHS = \"";
  for (int b = 0; b < 256; ++b)
    out += js_string(console::cp437_to_unicode(static_cast<std::uint8_t>(b)));
  out += "\";\n";

  out += "export const PALETTE = [";
  for (int c = 0; c < 16; ++c) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%s\"#%06x\"", c ? ", " : "", console::kVgaPalette[c]);
    out += colour;
  }
  out += "];\n";

  const std::pair<const char*, TermKey> names[] = {
      {"char", TermKey::kChar},
      {"up", TermKey::kUp},
      {"down", TermKey::kDown},
      {"left", TermKey::kLeft},
      {"right", TermKey::kRight},
      {"home", TermKey::kHome},
      {"end", TermKey::kEnd},
      {"pgUp", TermKey::kPgUp},
      {"pgDn", TermKey::kPgDn},
      {"insert", TermKey::kInsert},
      {"delete", TermKey::kDelete},
      {"backTab", TermKey::kBackTab},
      {"backspace", TermKey::kBackspace},
      {"enter", TermKey::kEnter},
      {"function", TermKey::kFunction},
  };
  out += "export const TERM_KEY = Object.freeze({";
  for (const auto& [name, key] : names)
    out += std::string(name == names[0].first ? "" : ", ") + name + ": " +
           number(static_cast<int>(key));
  out += "});\n";

  namespace mod = console::term_mod;
  out += "export const MODS = Object.freeze({shift: " + number(mod::kShift) +
         ", alt: " + number(mod::kAlt) + ", ctrl: " + number(mod::kCtrl) + "});\n";
  out += "export const EVENTS = Object.freeze({none: " + number(kNoEvent) +
         ", key: " + number(kKeyEvent) + ", paste: " + number(kPasteEvent) +
         ", mouse: " + number(kMouseEvent) + "});\n";

  out += "export const STORE_ANSWERS = Object.freeze({stored: " + number(kStored) +
         ", nameTaken: " + number(kNameTaken) + ", failed: " + number(kStoreFailed) + "});\n";

  // Each key: its name for the console, its value, and the modifier combinations it is taken with.
  out += "export const BROWSER_KEYS = Object.freeze({\n";
  for (const BrowserKey& k : browser_keys()) {
    out += "  " + std::string(k.name) + ": {key: " + number(static_cast<int>(k.key)) +
           ", value: " + number(k.value) + ", taken: [";
    bool first = true;
    for (int m = 0; m < 8; ++m)
      if (k.taken & (1u << m)) {
        out += (first ? "" : ", ") + number(m);
        first = false;
      }
    out += "]},\n";
  }
  out += "});\n";
  out += std::string("export const PAUSE_KEYS = \"") + kPauseKeys + "\";\n";
  out += "export const QUOTE_AREA = Object.freeze({top: " + number(kQuoteTop) +
         ", rows: " + number(cryptoquote::kLines) + ", left: " + number(kQuoteLeft) +
         ", width: " + number(cryptoquote::kLastCell) + "});\n";
  return out;
}

}  // namespace web
