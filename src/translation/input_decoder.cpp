#include "translation/input_decoder.h"

#include <algorithm>

#include "cryptoquote/look_alike.h"
#include "pc/bios_keys.h"
#include "translation/keymap.h"

namespace console {

namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kCtrlZ = 0x1A;
// Longer sequences are noise: what is left of them is skipped by its grammar.
constexpr std::size_t kLongestSequence = 64;
constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";
// A legacy mouse report: these three bytes, then button, column and row, each a byte (or in
// the UTF-8 form two bytes) 32 above its value.
constexpr std::string_view kLegacyMouse = "\033[M";
constexpr int kLegacyMouseItems = 3;
constexpr int kMouseOffset = 32;
// An SGR mouse report: this, then button;column;row and M (pressed) or m (released).
constexpr std::string_view kSgrMouse = "\033[<";

bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// What a keypad key shows, from the final byte of its SS3 sequence (application keypad mode).
std::optional<char> keypad_character(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'k':
      return '+';
    case 'm':
      return '-';
    case 'j':
      return '*';
    case 'o':
      return '/';
    case 'n':
      return '.';
    case 'l':
      return ',';
    case 'X':
      return '=';
    case 'M':
      return '\r';
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<pc::MouseEvent> mouse_event_for(int button, int x, int y, bool release) {
  using Action = pc::MouseEvent::Action;
  using Button = pc::MouseEvent::Button;
  constexpr int kMotion = 32, kWheel = 64, kExtraButtons = 128;
  if (x < 1 || y < 1 || button < 0 || (button & (kMotion | kExtraButtons)) != 0)
    return std::nullopt;
  pc::MouseEvent event;
  event.row = y - 1;
  event.col = x - 1;
  const int low = button & 3;
  if (button & kWheel) {
    if (low > 1) return std::nullopt;  // sideways
    event.action = low == 0 ? Action::kWheelUp : Action::kWheelDown;
    event.button = Button::kNone;
    return event;
  }
  static constexpr Button kButtons[] = {Button::kLeft, Button::kMiddle, Button::kRight,
                                        Button::kNone};
  event.button = kButtons[low];
  // The legacy forms report every release as button 3.
  event.action = release || low == 3 ? Action::kRelease : Action::kPress;
  return event;
}

InputDecoder::InputDecoder(KeyTable keys, std::optional<SingleByteSet> single_bytes)
    : keys_(std::move(keys)), single_bytes_(single_bytes) {}

void InputDecoder::feed(std::string_view bytes, Nanos at, Nanos since) {
  if (bytes.empty()) return;
  // Read late because the key queue was full: they were waiting when the bytes before them
  // were read, so a sequence or a paste that goes on in them is not taken as broken off.
  if (unread_waiting_ && last_fed_) since = std::min(since, *last_fed_);
  unread_waiting_ = false;
  last_fed_ = at;
  since = std::min(since, at);
  for (char c : bytes) bytes_.push_back({static_cast<std::uint8_t>(c), at, since});
}

std::optional<Nanos> InputDecoder::deadline() const {
  if (bytes_.empty()) return std::nullopt;
  return bytes_.back().at + kEscapeDelay;
}

void InputDecoder::decode(Nanos now, std::deque<InputEvent>& out, bool unread_waiting) {
  unread_waiting_ = unread_waiting;
  while (!bytes_.empty()) {
    const Nanos front_at = bytes_.front().at;
    if (in_paste_ && last_at_ && bytes_.front().since - *last_at_ >= kPasteSilence) {
      in_paste_ = false;
      out.push_back({InputEvent::Kind::kPasteEnd});
    }
    const Step s = in_paste_ ? paste_step(now) : step(now);
    if (s.used == 0) break;
    last_at_ = bytes_[s.used - 1].at;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(s.used));
    if (s.cr)
      cr_at_ = front_at;
    else
      cr_at_.reset();
    if (s.repaint) out.push_back({InputEvent::Kind::kRepaint, 0});
    if (s.suspend) out.push_back({InputEvent::Kind::kSuspend, 0});
    if (s.paste_start) out.push_back({InputEvent::Kind::kPasteStart});
    if (s.mouse) out.push_back(InputEvent::mouse_at(*s.mouse));
    for (std::size_t i = 0; i < s.count; ++i) out.push_back(InputEvent::key(s.codes[i]));
    if (s.paste_end) out.push_back({InputEvent::Kind::kPasteEnd});
  }
}

bool InputDecoder::joined(std::size_t i) const {
  return bytes_[i].since - bytes_[i - 1].at < kEscapeDelay;
}

bool InputDecoder::may_grow(Nanos now) const {
  return unread_waiting_ || now - bytes_.back().at < kEscapeDelay;
}

std::string_view InputDecoder::sequence(std::size_t start, std::size_t length) {
  scratch_.clear();
  for (std::size_t i = start; i < start + length; ++i)
    scratch_.push_back(static_cast<char>(bytes_[i].byte));
  return scratch_;
}

InputDecoder::Step InputDecoder::step(Nanos now) {
  const std::uint8_t b = bytes_[0].byte;
  if (skipping_) {
    // The rest of an overlong sequence, as long as it keeps coming and keeps to the grammar.
    const bool continues = last_at_ && bytes_[0].since - *last_at_ < kEscapeDelay;
    if (continues && (is_parameter(b) || is_intermediate(b))) return {.used = 1};
    skipping_ = false;
    if (continues && is_final(b)) return {.used = 1};
  }
  Step s;
  switch (b) {
    case kEscByte:
      return escape_at(0, now);
    case '\r':
      s.used = 1;
      s.cr = true;
      s.push(bios::kEnter);
      return s;
    case '\n':
      s.used = 1;
      // The LF of a CR LF pair (a pasted line end): the CR was the Enter.
      if (cr_at_ && (in_paste_ || bytes_[0].since - *cr_at_ < kEscapeDelay)) return s;
      s.push(bios::kEnter);
      return s;
    case kCtrlL:
      s.used = 1;
      s.repaint = !in_paste_;
      return s;
    case kCtrlZ:
      s.used = 1;
      s.suspend = !in_paste_;
      return s;
    default:
      return character_at(0, now);
  }
}

InputDecoder::Step InputDecoder::paste_step(Nanos now) {
  if (bytes_[0].byte != kEscByte) return step(now);
  // Inside a paste an Esc is only the start of the end marker; any other is dropped.
  for (std::size_t k = 1; k < kPasteEnd.size(); ++k) {
    if (k == bytes_.size()) {
      if (may_grow(now)) return {};
      break;
    }
    if (bytes_[k].byte != static_cast<std::uint8_t>(kPasteEnd[k])) return {.used = 1};
    if (k + 1 == kPasteEnd.size()) {
      in_paste_ = false;
      return {.used = kPasteEnd.size(), .paste_end = true};
    }
  }
  return {.used = 1};
}

InputDecoder::Step InputDecoder::escape_at(std::size_t start, Nanos now) {
  const std::size_t next = start + 1;
  Step lone;
  lone.used = next;
  lone.push(bios::kEsc);
  if (next == bytes_.size()) return may_grow(now) ? Step{} : lone;
  if (!joined(next)) return lone;

  const std::uint8_t b = bytes_[next].byte;
  if (b == '[') return csi_at(start, now);
  if (b == 'O') return ss3_at(start, now);
  if (b == kEscByte) return alt_sequence_at(start, now);
  if (auto* entry = keys_.find(sequence(start, 2))) return key_for(start, 2, entry->input);

  // An Alt prefix: the key that follows, with Alt (nothing before a byte that is no character).
  Step alt = character_at(next, now);
  if (alt.used == 0) return alt;
  for (std::size_t i = 0; i < alt.count; ++i) alt.codes[i] = alt_code_for(alt.codes[i]);
  return alt;
}

// Esc before a key's whole sequence is that key with Alt, as rxvt-style terminals send it.
// Otherwise (Esc pressed twice, joined by a multiplexer's escape time, or a sequence broken off
// or standing for no key) the first Esc is one of its own and the rest starts afresh.
InputDecoder::Step InputDecoder::alt_sequence_at(std::size_t start, Nanos now) {
  Step lone;
  lone.used = start + 1;
  lone.push(bios::kEsc);
  const std::size_t inner = start + 1, after = inner + 1;
  if (after == bytes_.size()) return may_grow(now) ? Step{} : lone;
  if (!joined(after)) return lone;

  const std::uint8_t b = bytes_[after].byte;
  Step key;
  if (b == '[') {
    key = csi_at(inner, now);
  } else if (b == 'O') {
    key = ss3_at(inner, now);
  } else if (auto* entry = keys_.find(sequence(inner, 2))) {
    key = key_for(inner, 2, entry->input);
  } else {
    return lone;
  }
  if (key.used == 0) return key;  // the rest may still come
  // What the sequence set up is set up again when it is read afresh.
  if (key.broken || skipping_ || key.mouse || key.paste_start) {
    skipping_ = in_paste_ = false;
    return lone;
  }
  for (std::size_t i = 0; i < key.count; ++i) key.codes[i] = alt_code_for(key.codes[i]);
  return key;
}

InputDecoder::Step InputDecoder::key_for(std::size_t start, std::size_t length,
                                         const TermInput& input) {
  Step s;
  s.used = start + length;
  if (auto code = bios_code_for_input(input)) s.push(*code);
  return s;
}

// A sequence given up before its end: Esc [ or Esc O alone is Alt with that letter, anything
// longer is dropped.
InputDecoder::Step InputDecoder::abandoned(std::size_t start, std::size_t end) const {
  Step s;
  s.used = end;
  s.broken = true;
  if (end == start + 2) s.push(alt_code_for(bios_code_for_byte(bytes_[start + 1].byte)));
  return s;
}

// Where a sequence cannot go on to byte i: not here yet (wait while it may still come), come
// too late (given up), or past the longest sequence (skipped to its end). Nothing to go on.
std::optional<InputDecoder::Step> InputDecoder::stop_before(std::size_t start, std::size_t i,
                                                            Nanos now) {
  if (i == bytes_.size()) return may_grow(now) ? Step{} : abandoned(start, i);
  if (!joined(i)) return abandoned(start, i);
  if (i - start >= kLongestSequence) {
    skipping_ = true;
    return Step{.used = i};
  }
  return std::nullopt;
}

InputDecoder::Step InputDecoder::csi_at(std::size_t start, Nanos now) {
  auto abandon = [&](std::size_t end) { return abandoned(start, end); };
  bool intermediates = false;
  for (std::size_t i = start + 2;; ++i) {
    if (auto stop = stop_before(start, i, now)) return *stop;
    const std::uint8_t b = bytes_[i].byte;
    if (i == start + 2 && b == '[') {  // the Linux console's F1 to F5: one letter more
      const std::size_t last = i + 1;
      if (last == bytes_.size()) return may_grow(now) ? Step{} : abandon(last);
      if (!joined(last) || !is_final(bytes_[last].byte)) return abandon(last);
      const auto* entry = keys_.find(sequence(start, last + 1 - start));
      return entry ? key_for(start, last + 1 - start, entry->input) : Step{.used = last + 1};
    }
    if (is_parameter(b) && !intermediates) continue;
    if (b == '$' && !intermediates) {  // rxvt ends its Shift keys with $
      if (auto* entry = keys_.find(sequence(start, i + 1 - start)))
        return key_for(start, i + 1 - start, entry->input);
    }
    if (is_intermediate(b)) {
      intermediates = true;
      continue;
    }
    if (!is_final(b)) return abandon(i);  // malformed: what came so far is dropped

    const std::size_t length = i + 1 - start;
    const std::string_view seq = sequence(start, length);
    if (auto* entry = keys_.find(seq)) return key_for(start, length, entry->input);
    if (seq == kLegacyMouse) return legacy_mouse_at(start, now);
    if (seq.starts_with(kSgrMouse) && (b == 'M' || b == 'm')) return sgr_mouse(i + 1, seq);
    if (seq == kPasteStart) {
      in_paste_ = true;
      return {.used = i + 1, .paste_start = true};
    }
    return {.used = i + 1};  // a sequence no table knows does nothing
  }
}

// The three items after Esc [ M: a byte each, or a two-byte UTF-8 character each in the form
// that reaches past column 223. Consumed whole; cut short, what came is dropped.
InputDecoder::Step InputDecoder::legacy_mouse_at(std::size_t start, Nanos now) {
  std::array<int, kLegacyMouseItems> items{};
  std::size_t i = start + kLegacyMouse.size();
  for (int& item : items) {
    if (i == bytes_.size()) return may_grow(now) ? Step{} : Step{.used = i, .broken = true};
    if (!joined(i)) return {.used = i, .broken = true};
    const std::uint8_t lead = bytes_[i].byte;
    item = lead;
    ++i;
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (i == bytes_.size() && may_grow(now)) return {};
      if (i < bytes_.size() && joined(i) && (bytes_[i].byte & 0xC0) == 0x80) {
        item = ((lead & 0x1F) << 6) | (bytes_[i].byte & 0x3F);
        ++i;
      }
    }
  }
  return {.used = i,
          .mouse = mouse_event_for(items[0] - kMouseOffset, items[1] - kMouseOffset,
                                   items[2] - kMouseOffset, false)};
}

InputDecoder::Step InputDecoder::sgr_mouse(std::size_t end, std::string_view seq) const {
  std::array<int, 3> values{};
  std::size_t n = 0;
  bool digits = false;
  for (char c : seq.substr(kSgrMouse.size(), seq.size() - kSgrMouse.size() - 1)) {
    if (c == ';' && digits && n + 1 < values.size()) {
      ++n;
      digits = false;
    } else if (c >= '0' && c <= '9' && values[n] < 100000) {
      values[n] = values[n] * 10 + (c - '0');
      digits = true;
    } else {
      return {.used = end};  // not a report this program understands
    }
  }
  if (n + 1 != values.size() || !digits) return {.used = end};
  return {.used = end,
          .mouse = mouse_event_for(values[0], values[1], values[2], seq.back() == 'm')};
}

InputDecoder::Step InputDecoder::ss3_at(std::size_t start, Nanos now) {
  auto abandon = [&](std::size_t end) { return abandoned(start, end); };
  for (std::size_t i = start + 2;; ++i) {
    if (auto stop = stop_before(start, i, now)) return *stop;
    const std::uint8_t b = bytes_[i].byte;
    if (is_parameter(b)) continue;  // old xterm put modifiers here
    if (b < 0x20 || b > 0x7E) return abandon(i);

    const std::size_t length = i + 1 - start;
    const auto* entry = keys_.find(sequence(start, length));
    // The keypad types what its keys show, unless the terminal type names the sequence a
    // function key of its own.
    if (entry && entry->source == KeySource::kTerminfoFunction)
      return key_for(start, length, entry->input);
    if (length == 3) {
      if (auto ch = keypad_character(b)) {
        Step s;
        s.used = i + 1;
        s.push(bios_code_for_byte(static_cast<std::uint8_t>(*ch)));
        return s;
      }
    }
    if (entry) return key_for(start, length, entry->input);
    return {.used = i + 1};
  }
}

InputDecoder::Step InputDecoder::character_at(std::size_t start, Nanos now) {
  Step s;
  const std::uint8_t lead = bytes_[start].byte;
  auto push_character = [&](char32_t ch) {
    const std::string_view alike = cryptoquote::ascii_look_alike(ch);
    if (!alike.empty()) {
      for (char c : alike) s.push(bios_code_for_byte(static_cast<std::uint8_t>(c)));
    } else if (auto code = bios_code_for_char(ch)) {
      s.push(*code);
    }
  };
  auto invalid = [&] { return Step{.used = start + 1}; };  // the byte is dropped

  if (lead < 0x80) {
    s.used = start + 1;
    s.push(bios_code_for_byte(lead));
    return s;
  }
  if (single_bytes_) {
    const char32_t ch = (*single_bytes_)[lead - 0x80];
    if (ch == 0) return invalid();
    s.used = start + 1;
    push_character(ch);
    return s;
  }

  // UTF-8, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
  std::size_t length = 0;
  char32_t ch = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    ch = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    ch = lead & 0x07;
  } else {
    return invalid();
  }
  for (std::size_t k = 1; k < length; ++k) {
    const std::size_t i = start + k;
    if (i == bytes_.size()) return may_grow(now) ? Step{} : invalid();
    const std::uint8_t b = bytes_[i].byte;
    std::uint8_t low = 0x80, high = 0xBF;
    if (k == 1) {
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (b < low || b > high) return invalid();
    ch = (ch << 6) | (b & 0x3F);
  }
  s.used = start + length;
  push_character(ch);
  return s;
}

}  // namespace console
