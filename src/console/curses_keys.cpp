/*
 * Gives curses key codes one meaning across terminals that send different bytes for the same key.
 * A table of escape sequences, each paired with the key it stands for, is registered with curses
 * under private codes, and a map from code to key records what was learned. Installing comes first
 * and fills that map; classifying then looks there before the fixed curses codes. Installing also
 * calls the classifier to see whether a sequence curses already knows has a readable meaning.
 */
#include "console/curses_keys.h"

#include <curses.h>

#include <string>
#include <vector>

namespace console {

namespace {

using namespace term_mod;

// The bytes a terminal sends, starting with ESC, and the key they are to be read as.
struct Sequence {
  std::string text;
  TermInput input;
};

TermInput named(TermKey key, std::uint8_t mods = 0) { return TermInput::named(key, mods); }

// Sequences seen in the wild from xterm, VTE, rxvt, tmux/screen and the Linux console.
std::vector<Sequence> alternatives() {
  std::vector<Sequence> s;
  const std::string esc = "\033";
  for (const char* home : {"[H", "[1~", "[7~", "OH"})
    s.push_back({esc + home, named(TermKey::kHome)});
  for (const char* end : {"[F", "[4~", "[8~", "OF"}) s.push_back({esc + end, named(TermKey::kEnd)});
  s.push_back({esc + "[2~", named(TermKey::kInsert)});
  s.push_back({esc + "[3~", named(TermKey::kDelete)});
  s.push_back({esc + "[5~", named(TermKey::kPgUp)});
  s.push_back({esc + "[6~", named(TermKey::kPgDn)});
  s.push_back({esc + "[Z", named(TermKey::kBackTab)});
  s.push_back({esc + "OM", named(TermKey::kEnter)});

  struct Final {
    char ch;
    TermKey key;
  };
  constexpr Final kArrows[] = {
      {'A', TermKey::kUp}, {'B', TermKey::kDown}, {'C', TermKey::kRight}, {'D', TermKey::kLeft}};
  for (const Final& a : kArrows) {
    s.push_back({esc + "[" + a.ch, named(a.key)});
    s.push_back({esc + "O" + a.ch, named(a.key)});
    s.push_back({esc + "[5" + a.ch, named(a.key, kCtrl)});             // old xterm
    // Adding 32 turns an ASCII capital into its small letter, so Ctrl+Up is ESC O a and, on the
    // next line, Shift+Up is ESC [ a.
    s.push_back({esc + "O" + char(a.ch + 32), named(a.key, kCtrl)});   // rxvt
    s.push_back({esc + "[" + char(a.ch + 32), named(a.key, kShift)});  // rxvt
  }
  // F1 is ESC O P or ESC [11~, and F4 is ESC O S or ESC [14~.
  for (int n = 1; n <= 4; ++n) {
    s.push_back({esc + "O" + char('P' + n - 1), TermInput::function(n)});
    s.push_back({esc + "[1" + std::to_string(n) + "~", TermInput::function(n)});
  }
  for (int n = 1; n <= 5; ++n)
    s.push_back({esc + "[[" + char('A' + n - 1), TermInput::function(n)});
  // The numbers skip 16 and 22, so they are looked up, not computed: F11 is index 6, which gives
  // ESC [23~.
  constexpr int kFunctionCodes[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5 to F12
  for (int n = 5; n <= 12; ++n)
    s.push_back({esc + "[" + std::to_string(kFunctionCodes[n - 5]) + "~", TermInput::function(n)});

  // xterm's modified keys: parameter 2 Shift, 3 Alt, 5 Ctrl, and their sums.
  constexpr Final kCsiOne[] = {{'A', TermKey::kUp},   {'B', TermKey::kDown}, {'C', TermKey::kRight},
                               {'D', TermKey::kLeft}, {'H', TermKey::kHome}, {'F', TermKey::kEnd}};
  struct Tilde {
    int number;
    TermKey key;
  };
  constexpr Tilde kTildes[] = {{1, TermKey::kHome}, {2, TermKey::kInsert}, {3, TermKey::kDelete},
                               {4, TermKey::kEnd},  {5, TermKey::kPgUp},   {6, TermKey::kPgDn},
                               {7, TermKey::kHome}, {8, TermKey::kEnd}};
  for (int m = 2; m <= 8; ++m) {
    // The parameter less one is used directly as the modifier bits, which relies on Shift, Alt and
    // Ctrl being 1, 2 and 4. Parameter 6 gives 5, Ctrl+Shift; 8 gives 7, all three.
    const auto mods = static_cast<std::uint8_t>(m - 1);
    std::string param = ";";  // built in place: g++ 12 warns falsely on ";" + to_string(m)
    param += std::to_string(m);
    for (const Final& f : kCsiOne) s.push_back({esc + "[1" + param + f.ch, named(f.key, mods)});
    for (int n = 1; n <= 4; ++n)
      s.push_back({esc + "[1" + param + char('P' + n - 1), TermInput::function(n, mods)});
    for (const Tilde& t : kTildes)
      s.push_back({esc + "[" + std::to_string(t.number) + param + "~", named(t.key, mods)});
    for (int n = 5; n <= 12; ++n)
      s.push_back({esc + "[" + std::to_string(kFunctionCodes[n - 5]) + param + "~",
                   TermInput::function(n, mods)});
  }
  return s;
}

// Key codes for sequences we define ourselves: above the codes curses gives terminfo's keys.
// Codes must fit curses' 16-bit key table.
constexpr int kFirstOwnCode = 0x3000;
// An exclusive bound: install() stops on reaching it and never hands it out.
constexpr int kLastOwnCode = 0xFFFF;

// F13 and up are F1 to F12 with modifiers, as xterm numbers them.
TermInput function_key(int n) {
  // Indexed by group of twelve: F13 is group 1, Shift+F1; F25 is group 2, Ctrl+F1; F63 is group 5,
  // Alt+Shift+F3.
  constexpr std::uint8_t kMods[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  const int group = (n - 1) / 12;
  if (group >= 6) return {};
  return TermInput::function((n - 1) % 12 + 1, kMods[group]);
}

}  // namespace

// Terminfo's modified keys are learned before the alternatives, because the second pass asks
// classify() about codes that the first may have just explained.
void CursesKeys::install() {
  learned_.clear();
  // Modified cursor keys that terminfo names (kLFT5 is Ctrl+Left): "kLFT" is Shift, 3 to 8 the
  // other modifier sums.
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
      // Shift has no digit, so m = 2 asks for "kLFT" and m = 5 for "kLFT5", stored with modifier
      // bits 4, Ctrl.
      std::string cap = std::string(name.base) + (m == 2 ? "" : std::to_string(m));
      const char* text = tigetstr(cap.c_str());
      // tigetstr gives null for an absent capability and -1 for a name that is not a string one;
      // neither may reach key_defined.
      if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
      int code = key_defined(text);
      if (code > 0)
        learned_.emplace(code, TermInput::named(name.key, static_cast<std::uint8_t>(m - 1)));
    }
  }

  int next = kFirstOwnCode;
  for (const Sequence& seq : alternatives()) {
    const int known = key_defined(seq.text.c_str());
    if (known > 0 && classify(known).key == TermKey::kOther) {
      learned_.emplace(known, seq.input);  // an extended name we do not read, such as kcbt2
      continue;
    }
    // A negative result means the sequence conflicts with a longer one already bound, so it is
    // left alone too. Below, codes that keyname can name are passed over as taken.
    if (known != 0) continue;  // terminfo's meaning wins
    while (next < kLastOwnCode && keyname(next) != nullptr) ++next;
    if (next >= kLastOwnCode) break;
    // The code advances only on success, so a refused sequence leaves it for the next one.
    if (define_key(seq.text.c_str(), next) == OK) learned_.emplace(next++, seq.input);
  }
}

// Learned codes come first, so what install() found overrides the fixed meanings below.
TermInput CursesKeys::classify(int code) const {
  if (auto it = learned_.find(code); it != learned_.end()) return it->second;
  // F0 is left out because function_key() counts from 1.
  if (code >= KEY_F(1) && code <= KEY_F(63)) return function_key(code - KEY_F0);
  switch (code) {
    case KEY_UP:
      return named(TermKey::kUp);
    case KEY_DOWN:
      return named(TermKey::kDown);
    case KEY_LEFT:
      return named(TermKey::kLeft);
    case KEY_RIGHT:
      return named(TermKey::kRight);
    case KEY_HOME:
    case KEY_A1:    // keypad 7
    case KEY_FIND:  // vt220's Find, where Home is
      return named(TermKey::kHome);
    case KEY_END:
    case KEY_C1:      // keypad 1
    case KEY_SELECT:  // vt220's Select, where End is
      return named(TermKey::kEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return named(TermKey::kPgUp);
    case KEY_NPAGE:
    case KEY_C3:
      return named(TermKey::kPgDn);
    case KEY_IC:
      return named(TermKey::kInsert);
    case KEY_DC:
      return named(TermKey::kDelete);
    case KEY_BTAB:
      return named(TermKey::kBackTab);
    case KEY_BACKSPACE:
      return named(TermKey::kBackspace);
    case KEY_ENTER:
      return named(TermKey::kEnter);
    // Curses has no codes for Shift+Up and Shift+Down; terminfo entries commonly list those
    // sequences as the scroll keys, reverse and forward.
    case KEY_SR:
      return named(TermKey::kUp, kShift);
    case KEY_SF:
      return named(TermKey::kDown, kShift);
    case KEY_SLEFT:
      return named(TermKey::kLeft, kShift);
    case KEY_SRIGHT:
      return named(TermKey::kRight, kShift);
    case KEY_SHOME:
      return named(TermKey::kHome, kShift);
    case KEY_SEND:
      return named(TermKey::kEnd, kShift);
    case KEY_SPREVIOUS:
      return named(TermKey::kPgUp, kShift);
    case KEY_SNEXT:
      return named(TermKey::kPgDn, kShift);
    case KEY_SIC:
      return named(TermKey::kInsert, kShift);
    case KEY_SDC:
      return named(TermKey::kDelete, kShift);
    // The empty input marks a code without a known meaning, which lets install() give it one.
    default:
      return {};
  }
}

}  // namespace console
