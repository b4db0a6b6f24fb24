// The meta key modes query: what the terminal's replies say, and what is set and put back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/meta_modes.h"

namespace {

using console::MetaReplies;

// The device attributes request goes last because its reply is what makes a scan complete. A
// terminal that ignores both mode requests still answers it, as the "no DECRQM" row below shows.
TEST(MetaModes, QueryAsksBothModesThenTheDeviceAttributes) {
  EXPECT_EQ(console::meta_modes_query(), "\033[?1036$p\033[?1039$p\033[c");
}

TEST(MetaModes, RepliesAreTakenOutOfWhatTheTerminalSends) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<int> meta, alt;
    bool complete;
    // What is left once the replies are taken out, in the order it came: typed keys, sequences
    // that are no reply, and an unfinished tail.
    std::string other;
  };
  // No answer is kept apart from state 0, which is an answer: the terminal does not know the mode.
  const std::optional<int> none;
  const Case cases[] = {
      {"xterm", "\033[?1036;2$y\033[?1039;2$y\033[?64;1;2;6;9;15;18;21;22c", 2, 2, true, ""},
      {"no DECRQM", "\033[?1;2c", none, none, true, ""},
      {"so far only one reply", "\033[?1036;1$y", 1, none, false, ""},
      {"a reply cut short", "\033[?1036;2$y\033[?1039;", 2, none, false, "\033[?1039;"},
      {"attributes cut short", "\033[?1036;2$y\033[?1039;2$y\033[?6", 2, 2, false, "\033[?6"},
      {"keys typed around the replies", "a\033[?1036;0$y\033[A\033[?1039;4$y\033[?6cb", 0, 4, true,
       "a\033[Ab"},
      {"another mode's reply is no key", "\033[?2004;1$y\033[?1;2c", none, none, true, ""},
      {"after the attributes all is keys", "\033[?6c\033[?1036;2$y", none, none, true,
       "\033[?1036;2$y"},
      {"not a reply: no state", "\033[?1036$y\033[?6c", none, none, true, "\033[?1036$y"},
      {"not a reply: another final", "\033[?1036;2h\033[?6c", none, none, true, "\033[?1036;2h"},
      {"a lone Esc", "\033", none, none, false, "\033"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MetaReplies replies = console::scan_meta_replies(c.bytes);
    // Index 0 holds mode 1036 and index 1 holds mode 1039.
    EXPECT_EQ(replies.state[0], c.meta);
    EXPECT_EQ(replies.state[1], c.alt);
    EXPECT_EQ(replies.complete, c.complete);
    EXPECT_EQ(replies.other, c.other);
  }
}

// State 2 (reset) is changed on any terminal, and no answer only on an xterm-like one. States 0,
// 1, 3 and 4 are left alone: with 1036 at 4 and 1039 unanswered, only 1039 is switched.
TEST(MetaModes, OnlyAModeReportedResetOrUnansweredOnAnXtermIsChanged) {
  struct Case {
    std::optional<int> meta, alt;
    bool xterm_like;
    // The first string sets the modes and the second puts them back. Both name the same modes, so
    // one that was already set is not reset at the end.
    console::MetaModeChange change;
  };
  const std::optional<int> none;
  const Case cases[] = {
      {2, 2, false, {"\033[?1036h\033[?1039h", "\033[?1036l\033[?1039l"}},
      {none, none, true, {"\033[?1036h\033[?1039h", "\033[?1036l\033[?1039l"}},
      {none, none, false, {"", ""}},
      {1, 2, true, {"\033[?1039h", "\033[?1039l"}},
      {0, 3, true, {"", ""}},
      {4, none, true, {"\033[?1039h", "\033[?1039l"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "1036 " << c.meta.value_or(-1) << ", 1039 "
                                    << c.alt.value_or(-1) << (c.xterm_like ? ", xterm" : ""));
    MetaReplies replies;
    replies.state = {c.meta, c.alt};
    EXPECT_EQ(console::meta_mode_change(replies, c.xterm_like), c.change);
  }
}

}  // namespace
