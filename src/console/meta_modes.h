// Alt and Meta as an Esc prefix. A default xterm sends a key pressed with Alt as its character
// with the eighth bit set (á for Alt+a), which would be typed; its private modes 1036
// (metaSendsEscape) and 1039 (altSendsEscape) make it send Esc and the key instead, which the
// decoder reads as Alt. While the program runs they are on, where the terminal has them, and
// afterwards as they were. Pure, so tests can feed it replies directly.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

constexpr std::array<int, 2> kMetaModes = {1036, 1039};

// Asks for the state of both modes (DECRQM), then for the primary device attributes, which every
// terminal of this kind answers: that answer ends the wait.
std::string meta_modes_query();

// What the replies read so far say.
struct MetaReplies {
  // DECRQM's answer for each of kMetaModes: 0 not recognised, 1 set, 2 reset, 3 permanently
  // set, 4 permanently reset; nothing when the terminal has not answered.
  std::array<std::optional<int>, 2> state{};
  bool complete = false;  // the device attributes came: nothing more is coming
  std::string other;      // every byte that is no reply (keys typed meanwhile), in order
  std::vector<std::size_t> other_at;  // where each byte of `other` is in the bytes scanned
};
// Takes the replies out of the bytes the terminal sent after the query. A reply cut short at the
// end is left in `other`.
MetaReplies scan_meta_replies(std::string_view bytes);

// What turns the modes on for the program, and what puts them back.
struct MetaModeChange {
  std::string on;
  std::string off;
  bool operator==(const MetaModeChange&) const = default;
};
// Per mode: one the terminal reports reset is set, and reset again afterwards; one it reports
// set, fixed or unknown is left alone. A terminal that does not answer the mode query is taken at
// terminfo's word: where it is xterm-like, the modes are set, and reset afterwards (their
// default).
MetaModeChange meta_mode_change(const MetaReplies& replies, bool xterm_like);

}  // namespace console
