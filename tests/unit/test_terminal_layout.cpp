// Where the PC screen goes in a terminal, and what size a terminal is taken to have.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "console/terminal_layout.h"

namespace console {
// GoogleTest finds these printers by argument-dependent lookup, so they have to stay in the
// namespace of the types they print. Columns are printed first, while the tables below initialise
// a TermSize rows first: {24, 80} prints as 80 x 24.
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
  // Spare space is halved and rounded down: 50 rows give top (50 - 25) / 2 = 12, and 200 columns
  // give left (200 - 80) / 2 = 60. Heights of 23 and 24 still fit, with fewer rows shown; 22 rows
  // or 79 columns do not, and such a view has zero offsets and the full 25 rows.
  const Case cases[] = {
      {{25, 80}, {25, 80}, {true, 0, 0, 25}},
      {{24, 80}, {24, 80}, {true, 0, 0, 24}},
      {{27, 84}, {27, 84}, {true, 1, 2, 25}},
      {{26, 81}, {26, 81}, {true, 0, 0, 25}},
      {{50, 200}, {50, 200}, {true, 12, 60, 25}},
      {{23, 80}, {23, 80}, {true, 0, 0, 23}},  // a default tmux pane with its status line
      {{23, 81}, {23, 81}, {true, 0, 0, 23}},
      {{22, 80}, {22, 80}, {false, 0, 0, 25}},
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
    // The view is worked out from the size given to curses, not from the terminal's own, so 10000
    // rows count as 25 and give top 0.
    EXPECT_EQ(console::view_for(c.curses), c.view);
  }
}

// The rows each view shows, for the spare rows a screen names.
TEST(TerminalLayout, ShortViewsLeaveOutTheSpareRowsInTheirOrder) {
  // The order matters: row 23 is given up first, and row 1 only when a second row has to go.
  const pc::SpareRows help = {23, 1};
  struct Case {
    const char* what;
    pc::SpareRows spare;
    int terminal_rows;
    std::vector<int> left_out;  // in row order
  };
  const Case cases[] = {
      {"default, 25 rows", pc::kDefaultSpareRows, 25, {}},
      {"default, 24 rows: only background below", pc::kDefaultSpareRows, 24, {24}},
      {"default, 23 rows", pc::kDefaultSpareRows, 23, {22, 24}},
      {"default, 40 rows", pc::kDefaultSpareRows, 40, {}},
      {"help, 24 rows: its border closes it", help, 24, {23}},
      {"help, 23 rows: its empty first and last rows", help, 23, {1, 23}},
      {"a spare row out of range: the bottom goes", {-1, 99}, 24, {24}},
      {"the same row twice: the bottom goes too", {5, 5}, 23, {5, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console::ScreenMemory screen;
    screen.spare_rows = c.spare;
    const View view = console::view_for({c.terminal_rows, 80});
    ASSERT_TRUE(view.fits);
    const auto rows = console::rows_shown(screen, view);
    // The shown rows stay in ascending order, whichever was given up first. Only the first
    // view.rows entries of the result are compared, so the rows left out must number kRows -
    // view.rows.
    std::vector<int> expected;
    for (int r = 0; r < console::kRows; ++r)
      if (std::find(c.left_out.begin(), c.left_out.end(), r) == c.left_out.end())
        expected.push_back(r);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + view.rows), expected);
    // Each shown PC row is found on its own terminal row; a row left out on none.
    for (int r = 0; r < view.rows; ++r) EXPECT_EQ(console::view_row_of(rows, view, rows[r]), r);
    for (int row : c.left_out) EXPECT_EQ(console::view_row_of(rows, view, row), std::nullopt);
  }
}

TEST(TerminalLayout, TooSmallMessageFitsAndNamesTheWayOut) {
  struct Case {
    TermSize terminal;
    std::vector<std::string> lines;
  };
  // Each line takes its long form if that fits the width, else its short one: "Esc ends the
  // program." needs 21 columns, so 20 get "Esc ends". A short form that is still too wide is cut,
  // as in "Needs 80 x 2" at 12 columns. With two rows the middle line is dropped, and with one
  // only the first is kept.
  const Case cases[] = {
      {{20, 60},
       {"KORVANEX needs a terminal of at least 80 x 23 characters.", "This one has 60 x 20.",
        "Esc ends the program."}},
      {{22, 80},
       {"KORVANEX needs a terminal of at least 80 x 23 characters.", "This one has 80 x 22.",
        "Esc ends the program."}},
      {{10, 20}, {"Needs 80 x 23", "20 x 10", "Esc ends"}},
      {{10, 21}, {"Needs 80 x 23", "This one has 21 x 10.", "Esc ends the program."}},
      {{2, 40}, {"Needs 80 x 23", "Esc ends the program."}},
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
