// Where the PC screen goes in a terminal, and what size a terminal is taken to have.
#include <gtest/gtest.h>

#include <ostream>

#include "console/terminal_layout.h"

namespace console {
void PrintTo(const TermSize& s, std::ostream* out) { *out << s.cols << " x " << s.rows; }
void PrintTo(const View& v, std::ostream* out) {
  *out << (v.fits ? "fits" : "too small") << ", top " << v.top << ", left " << v.left << ", "
       << v.rows << " rows";
}
}  // namespace console

namespace {

using console::TermSize;
using console::View;

TEST(TerminalLayout, SizeComesFromTheTerminalElseLinesAndColumnsElse80x25) {
  struct Case {
    TermSize reported;
    const char* lines;
    const char* columns;
    TermSize size;
  };
  const Case cases[] = {
      {{24, 80}, nullptr, nullptr, {24, 80}},
      {{50, 132}, "30", "100", {50, 132}},  // a real size wins over the variables
      {{0, 0}, "30", "100", {30, 100}},
      {{0, 0}, nullptr, nullptr, {25, 80}},  // never terminfo's 24
      {{0, 0}, "30", nullptr, {30, 80}},
      {{0, 0}, "", "abc", {25, 80}},
      {{0, 0}, "0", "-5", {25, 80}},
      {{0, 0}, "30x", " 90", {25, 80}},
      {{0, 0}, "99999999999999999999", "90", {25, 90}},
      {{0, 100}, "30", "50", {30, 100}},
      {{10000, 10000}, nullptr, nullptr, {10000, 10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reported " << c.reported.cols << " x " << c.reported.rows
                                    << ", LINES " << (c.lines ? c.lines : "unset") << ", COLUMNS "
                                    << (c.columns ? c.columns : "unset"));
    EXPECT_EQ(console::decide_size(c.reported, c.lines, c.columns), c.size);
  }
}

TEST(TerminalLayout, ViewOfEachSize) {
  struct Case {
    TermSize terminal;
    TermSize curses;
    View view;
  };
  const Case cases[] = {
      {{25, 80}, {25, 80}, {true, 0, 0, 25}},
      {{24, 80}, {24, 80}, {true, 0, 0, 24}},
      {{27, 84}, {27, 84}, {true, 1, 2, 25}},
      {{26, 81}, {26, 81}, {true, 0, 0, 25}},
      {{50, 200}, {50, 200}, {true, 12, 60, 25}},
      {{23, 80}, {23, 80}, {false, 0, 0, 25}},
      {{24, 79}, {24, 79}, {false, 0, 0, 25}},
      {{1, 1}, {1, 1}, {false, 0, 0, 25}},
      // Past any display: the PC screen's own size in that dimension, drawn from its edge.
      {{10000, 10000}, {25, 80}, {true, 0, 0, 25}},
      {{10000, 200}, {25, 200}, {true, 0, 60, 25}},
      {{60, 65535}, {60, 80}, {true, 17, 0, 25}},
      {{500, 1280}, {500, 1280}, {true, 237, 600, 25}},
      {{501, 1281}, {25, 80}, {true, 0, 0, 25}},
      {{10000, 60}, {25, 60}, {false, 0, 0, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terminal.cols << " x " << c.terminal.rows);
    EXPECT_EQ(console::curses_size(c.terminal), c.curses);
    EXPECT_EQ(console::view_for(c.curses), c.view);
  }
}

// A screen with the help window's frame round the whole of it, or only background.
console::ScreenMemory screen_with_help(bool help) {
  console::ScreenMemory screen;
  for (auto& row : screen.cells) row.fill({0xB2 /* ▓ */, 0x39});
  if (!help) return screen;
  for (int r = 0; r < console::kRows; ++r) {
    auto& row = screen.cells[r];
    row.fill({' ', 0x17});
    const bool edge = r == 0 || r == console::kRows - 1;
    row[0] = {static_cast<std::uint8_t>(r == 0 ? 0xC9 : edge ? 0xC8 : 0xBA), 0x1E};
    row[79] = {static_cast<std::uint8_t>(r == 0 ? 0xBB : edge ? 0xBC : 0xBA), 0x1E};
    if (edge)
      for (int c = 1; c < 79; ++c) row[c] = {0xCD /* ═ */, 0x1E};
  }
  screen.cells[22][2] = {'t', 0x17};  // the last row of text
  return screen;
}

TEST(TerminalLayout, RowsShownIn24And25Rows) {
  const View rows24 = console::view_for({24, 80});
  const View rows25 = console::view_for({25, 80});
  console::ScreenMemory text_on_last_row = screen_with_help(true);
  text_on_last_row.cells[23][5] = {'x', 0x17};
  console::ScreenMemory narrower = screen_with_help(true);
  narrower.cells[24][79] = {0xCD, 0x1E};
  struct Case {
    const char* what;
    console::ScreenMemory screen;
    View view;
    int last;  // the PC row on the last row of the view
  };
  const Case cases[] = {
      {"background, 25 rows", screen_with_help(false), rows25, 24},
      {"background, 24 rows", screen_with_help(false), rows24, 23},
      {"help, 25 rows", screen_with_help(true), rows25, 24},
      {"help, 24 rows: its bottom border closes it", screen_with_help(true), rows24, 24},
      {"a window with text on row 23", text_on_last_row, rows24, 23},
      {"a frame that does not end at the right edge", narrower, rows24, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = console::rows_shown(c.screen, c.view);
    for (int r = 0; r + 1 < c.view.rows; ++r) ASSERT_EQ(rows[r], r);
    EXPECT_EQ(rows[c.view.rows - 1], c.last);
  }
}

TEST(TerminalLayout, TooSmallMessageFitsAndNamesTheWayOut) {
  struct Case {
    TermSize terminal;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{20, 60},
       {"KORVANEX needs a terminal of at least 80 x 24 characters.", "This one has 60 x 20.",
        "Esc ends the program."}},
      {{23, 80},
       {"KORVANEX needs a terminal of at least 80 x 24 characters.", "This one has 80 x 23.",
        "Esc ends the program."}},
      {{10, 20}, {"Needs 80 x 24", "20 x 10", "Esc ends"}},
      {{10, 21}, {"Needs 80 x 24", "This one has 21 x 10.", "Esc ends the program."}},
      {{2, 40}, {"Needs 80 x 24", "Esc ends the program."}},
      {{3, 12}, {"Needs 80 x 2", "12 x 3", "Esc ends"}},
      {{1, 5}, {"Needs"}},
      {{0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terminal.cols << " x " << c.terminal.rows);
    EXPECT_EQ(console::too_small_lines(c.terminal), c.lines);
  }
}

}  // namespace
