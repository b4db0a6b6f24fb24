/*
 * Builds the query, parses what comes back and derives the strings that switch the modes on and
 * back. The scan walks the bytes once, trying the reply parser at each ESC [ ? and keeping as
 * ordinary input whatever it rejects. A state has the same index as its mode in kMetaModes, which
 * ties each answer to the change made from it.
 */
#include "console/meta_modes.h"

#include <cstddef>

namespace console {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A reply starting at `at` (ESC [ ?): DECRQM's "ESC [ ? mode ; state $ y" or the device
// attributes "ESC [ ? params c". Its length, or 0 when the bytes there are no reply.
struct Reply {
  std::size_t length = 0;
  bool attributes = false;
  int mode = 0;
  int state = 0;
};

Reply reply_at(std::string_view bytes, std::size_t at) {
  std::size_t i = at + 3;
  int numbers[2] = {0, 0};
  int count = 0;
  bool digits = false;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (is_digit(c)) {
      // The limit keeps a long run of digits from overflowing: the value never passes 999999.
      // Numbers after the second are skipped, so a long attribute list still parses.
      if (count < 2 && numbers[count] < 100000) numbers[count] = numbers[count] * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      ++count;
      digits = false;
    } else {
      break;
    }
  }
  if (i >= bytes.size()) return {};
  if (bytes[i] == 'c') return {i + 1 - at, true, 0, 0};
  // A semicolon clears digits, so a mode reply with nothing after it is refused.
  if (bytes[i] == '$' && i + 1 < bytes.size() && bytes[i + 1] == 'y' && count == 1 && digits)
    return {i + 2 - at, false, numbers[0], numbers[1]};
  return {};
}

}  // namespace

std::string meta_modes_query() {
  std::string query;
  for (int mode : kMetaModes) query += "\033[?" + std::to_string(mode) + "$p";
  return query + "\033[c";
}

MetaReplies scan_meta_replies(std::string_view bytes) {
  MetaReplies replies;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Once the attributes have come, later bytes are kept as input even if they look like a reply.
    if (!replies.complete && bytes.substr(i, 3) == "\033[?") {
      const Reply reply = reply_at(bytes, i);
      if (reply.length > 0) {
        if (reply.attributes) replies.complete = true;
        for (std::size_t m = 0; m < kMetaModes.size(); ++m)
          if (!reply.attributes && reply.mode == kMetaModes[m]) replies.state[m] = reply.state;
        i += reply.length;
        continue;
      }
    }
    replies.other_at.push_back(i);
    replies.other += bytes[i++];
  }
  return replies;
}

MetaModeChange meta_mode_change(const MetaReplies& replies, bool xterm_like) {
  MetaModeChange change;
  for (std::size_t m = 0; m < kMetaModes.size(); ++m) {
    const std::optional<int>& state = replies.state[m];
    const bool reset = state ? *state == 2 : xterm_like;
    if (!reset) continue;
    const std::string mode = "\033[?" + std::to_string(kMetaModes[m]);
    change.on += mode + "h";
    change.off += mode + "l";
  }
  return change;
}

}  // namespace console
