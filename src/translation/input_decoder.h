// The terminal's bytes, stamped with their arrival, decoded into BIOS key codes. Pure: the
// console feeds it what it read and when, tests feed it tables.
//
// An Esc followed within the escape delay by more bytes starts an escape sequence, or is an Alt
// prefix: before a character, or before a key's whole sequence (rxvt sends Alt+Up as Esc Esc [ A);
// Esc Esc with nothing after it is two Escs. Bytes that arrived later are keys of their own,
// however long they waited unread. CSI and SS3 sequences are consumed whole by their grammar,
// known or not; mouse reports and the bounds of a paste become events.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/input.h"
#include "translation/key_table.h"

namespace console {

using pc::Nanos;

// Long enough for a sequence split over a slow network, short enough that a lone Esc still
// feels immediate. Also the longest gap between two bytes of one sequence.
constexpr Nanos kEscapeDelay = std::chrono::milliseconds(100);

// A bracketed paste whose end marker has not come after this long without a byte is over.
constexpr Nanos kPasteSilence = std::chrono::seconds(1);

// One decoded key or event: for the program, or a key the console answers itself.
struct InputEvent {
  enum class Kind : std::uint8_t {
    kKey,         // `code` for the keyboard queue
    kRepaint,     // Ctrl+L
    kSuspend,     // Ctrl+Z
    kMouse,       // `mouse`, at a terminal cell counted from 0
    kPasteStart,  // the keys up to kPasteEnd were pasted
    kPasteEnd,
  };
  Kind kind = Kind::kKey;
  std::uint16_t code = 0;
  pc::MouseEvent mouse{};

  static constexpr InputEvent key(std::uint16_t code) { return {Kind::kKey, code}; }
  static constexpr InputEvent mouse_at(pc::MouseEvent m) { return {Kind::kMouse, 0, m}; }
  bool operator==(const InputEvent&) const = default;
};

// A mouse report's button byte (as in xterm's reports, less 32 in the legacy forms) and its
// 1-based terminal cell, as an event; nothing for what the program does not ask for (motion,
// sideways wheel, extra buttons). `release`: the SGR form's final m.
std::optional<pc::MouseEvent> mouse_event_for(int button, int x, int y, bool release);

// The characters of bytes 0x80 to 0xFF in a single-byte locale; 0 where a byte has none.
using SingleByteSet = std::array<char32_t, 128>;

class InputDecoder {
 public:
  // Without `single_bytes` the input is UTF-8.
  explicit InputDecoder(KeyTable keys, std::optional<SingleByteSet> single_bytes = std::nullopt);

  // Bytes read at `at` (never earlier than bytes fed before) that may have come as early as
  // `since`, the last moment nothing was seen waiting: they continue the bytes before them unless
  // even `since` is later than the escape delay after those. The first bytes fed after a decode
  // told of unread bytes were waiting then: they count as come with the bytes before them.
  void feed(std::string_view bytes, Nanos at, Nanos since);
  void feed(std::string_view bytes, Nanos at) { feed(bytes, at, at); }
  // Decodes everything that is settled at `now`, the moment up to which everything that came has
  // been fed, appending the keys in order. While `unread_waiting` (the terminal's bytes were left
  // unread), nothing is decided by time: what ends the buffer unfinished may go on in those bytes.
  void decode(Nanos now, std::deque<InputEvent>& out, bool unread_waiting = false);
  // When bytes wait for what may still complete them: the moment they are decided without it.
  std::optional<Nanos> deadline() const;
  // Bytes fed but not yet decoded.
  std::size_t undecoded() const { return bytes_.size(); }

 private:
  struct Stamped {
    std::uint8_t byte;
    Nanos at;     // read
    Nanos since;  // may have come from then on
  };
  // What one step at the front of the buffer found.
  struct Step {
    std::size_t used = 0;  // bytes it takes from the front; 0: wait for more
    bool cr = false;       // the key was a CR
    bool repaint = false;
    bool suspend = false;
    bool paste_start = false;
    bool paste_end = false;
    bool broken = false;  // a sequence given up before its end
    std::optional<pc::MouseEvent> mouse{};
    std::array<std::uint16_t, 3> codes{};
    std::size_t count = 0;
    void push(std::uint16_t code) {
      if (count < codes.size()) codes[count++] = code;
    }
  };

  Step step(Nanos now);
  Step paste_step(Nanos now);
  Step escape_at(std::size_t start, Nanos now);
  Step alt_sequence_at(std::size_t start, Nanos now);
  Step csi_at(std::size_t start, Nanos now);
  Step ss3_at(std::size_t start, Nanos now);
  Step abandoned(std::size_t start, std::size_t end) const;
  Step legacy_mouse_at(std::size_t start, Nanos now);
  Step sgr_mouse(std::size_t end, std::string_view seq) const;
  std::optional<Step> stop_before(std::size_t start, std::size_t i, Nanos now);
  Step key_for(std::size_t start, std::size_t length, const TermInput& input);
  // One character from `start`: its codes, a dropped byte, or a wait.
  Step character_at(std::size_t start, Nanos now);

  // Whether byte `i` continues the bytes before it (may have come within the escape delay).
  bool joined(std::size_t i) const;
  // Whether bytes that end the buffer unfinished may still be completed.
  bool may_grow(Nanos now) const;
  std::string_view sequence(std::size_t start, std::size_t length);

  KeyTable keys_;
  std::optional<SingleByteSet> single_bytes_;
  std::deque<Stamped> bytes_;
  std::string scratch_;
  bool in_paste_ = false;
  bool unread_waiting_ = false;
  std::optional<Nanos> last_fed_;
  bool skipping_ = false;         // inside an overlong sequence
  std::optional<Nanos> last_at_;  // arrival of the last byte decoded
  std::optional<Nanos> cr_at_;    // a CR was the last key: a LF right after it adds nothing
};

}  // namespace console
