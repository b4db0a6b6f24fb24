/*
 * Fills and searches a map from whole escape sequences, Esc included, to the keys they stand for.
 * An entry carries the rank of its source, so sources can be added in whatever order: a higher
 * rank overwrites, an equal or lower one changes nothing. add_emulator_keys writes its set at the
 * lowest rank, building most sequences in loops over small tables. numbered_function_key does not
 * touch the map; it folds high function key numbers into F1 to F12 plus modifiers.
 */
#include "translation/key_table.h"

namespace console {

namespace {

using namespace term_mod;

TermInput named(TermKey key, std::uint8_t mods = 0) { return TermInput::named(key, mods); }

// Pieces joined in place: g++ 12 warns falsely on "[" + std::to_string(n).
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

// The comparison relies on KeySource being declared weakest first. Among equals the first one
// stays: a second kTerminfo entry for a sequence is dropped, while a kTerminfoFunction one
// replaces it.
void KeyTable::add(std::string_view sequence, TermInput input, KeySource source) {
  auto [it, added] = entries_.try_emplace(std::string(sequence), Entry{input, source});
  if (!added && it->second.source < source) it->second = Entry{input, source};
}

// The pointer leads into the map. It survives later insertions, but an add from a stronger source
// rewrites the entry behind it.
const KeyTable::Entry* KeyTable::find(std::string_view sequence) const {
  auto it = entries_.find(std::string(sequence));
  return it == entries_.end() ? nullptr : &it->second;
}

void add_emulator_keys(KeyTable& table) {
  auto add = [&](std::string_view tail, TermInput input) {
    table.add(join({"\033", tail}), input, KeySource::kEmulator);
  };
  auto number = [](int n) { return std::to_string(n); };
  for (const char* home : {"[H", "[1~", "[7~", "OH"}) add(home, named(TermKey::kHome));
  for (const char* end : {"[F", "[4~", "[8~", "OF"}) add(end, named(TermKey::kEnd));
  add("[2~", named(TermKey::kInsert));
  add("[3~", named(TermKey::kDelete));
  add("[5~", named(TermKey::kPgUp));
  add("[6~", named(TermKey::kPgDn));
  add("[Z", named(TermKey::kBackTab));
  add("OM", named(TermKey::kEnter));

  struct Final {
    char ch;
    TermKey key;
  };
  constexpr Final kArrows[] = {
      {'A', TermKey::kUp}, {'B', TermKey::kDown}, {'C', TermKey::kRight}, {'D', TermKey::kLeft}};
  for (const Final& a : kArrows) {
    const char lower = static_cast<char>(a.ch + 32);
    // A single char has no terminator, so its view is given the length 1. Both the [ and the O
    // form go in because a terminal switches between them with its cursor key mode.
    add(join({"[", {&a.ch, 1}}), named(a.key));
    add(join({"O", {&a.ch, 1}}), named(a.key));
    add(join({"[5", {&a.ch, 1}}), named(a.key, kCtrl));   // old xterm
    add(join({"O", {&lower, 1}}), named(a.key, kCtrl));   // rxvt
    add(join({"[", {&lower, 1}}), named(a.key, kShift));  // rxvt
  }
  for (int n = 1; n <= 4; ++n) {
    const char pf = static_cast<char>('P' + n - 1);
    add(join({"O", {&pf, 1}}), TermInput::function(n));
    add(join({"[1", number(n), "~"}), TermInput::function(n));
  }
  for (int n = 1; n <= 5; ++n) {
    const char letter = static_cast<char>('A' + n - 1);
    add(join({"[[", {&letter, 1}}), TermInput::function(n));
  }
  // The numbers skip 16 and 22, so they are looked up by n - 5: F6 is Esc [ 17 ~.
  constexpr int kFunctionCodes[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5 to F12
  for (int n = 5; n <= 12; ++n)
    add(join({"[", number(kFunctionCodes[n - 5]), "~"}), TermInput::function(n));

  struct Tilde {
    int number;
    TermKey key;
  };
  constexpr Tilde kTildes[] = {{1, TermKey::kHome}, {2, TermKey::kInsert}, {3, TermKey::kDelete},
                               {4, TermKey::kEnd},  {5, TermKey::kPgUp},   {6, TermKey::kPgDn},
                               {7, TermKey::kHome}, {8, TermKey::kEnd}};
  // rxvt ends its modified editing keys with $ (Shift), ^ (Ctrl) or @ (both).
  for (const Tilde& t : kTildes) {
    add(join({"[", number(t.number), "$"}), named(t.key, kShift));
    add(join({"[", number(t.number), "^"}), named(t.key, kCtrl));
    add(join({"[", number(t.number), "@"}), named(t.key, kCtrl | kShift));
  }

  // xterm's modified keys: parameter 2 Shift, 3 Alt, 5 Ctrl, and their sums.
  constexpr Final kCsiOne[] = {{'A', TermKey::kUp},   {'B', TermKey::kDown}, {'C', TermKey::kRight},
                               {'D', TermKey::kLeft}, {'H', TermKey::kHome}, {'F', TermKey::kEnd}};
  for (int m = 2; m <= 8; ++m) {
    // Holds only while the term_mod bits are Shift 1, Alt 2 and Ctrl 4: parameter 6 becomes 5,
    // Ctrl+Shift.
    const auto mods = static_cast<std::uint8_t>(m - 1);
    const std::string param = join({";", number(m)});
    for (const Final& f : kCsiOne) add(join({"[1", param, {&f.ch, 1}}), named(f.key, mods));
    for (int n = 1; n <= 4; ++n) {
      const char pf = static_cast<char>('P' + n - 1);
      add(join({"[1", param, {&pf, 1}}), TermInput::function(n, mods));
    }
    for (const Tilde& t : kTildes)
      add(join({"[", number(t.number), param, "~"}), named(t.key, mods));
    for (int n = 5; n <= 12; ++n)
      add(join({"[", number(kFunctionCodes[n - 5]), param, "~"}), TermInput::function(n, mods));
  }
}

TermInput numbered_function_key(int n) {
  constexpr std::uint8_t kMods[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  // Keeps the index into kMods within its six groups of twelve.
  if (n < 1 || n > 72) return {};
  // F13 gives 12 % 12 + 1 = 1 with kMods[1], so Shift+F1; F72 gives Alt+Shift+F12.
  return TermInput::function((n - 1) % 12 + 1, kMods[(n - 1) / 12]);
}

}  // namespace console
