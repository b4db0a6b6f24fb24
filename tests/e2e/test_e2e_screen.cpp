// The program in a terminal: the first screen and typing a quote, as a person sees them.
#include <gtest/gtest.h>

#include <functional>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

TEST(Screen, StartUpScreenShowsTitleQuoteWindowAndTally) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();

  struct Cell {
    int row, col;
    char32_t ch;
    int fg, bg;
  };
  const Cell cells[] = {
      // Title bar: frame and title in light grey on blue.
      {0, 0, U'╔', kLightGrey, kBlue},
      {0, 79, U'╗', kLightGrey, kBlue},
      {2, 0, U'╚', kLightGrey, kBlue},
      {2, 79, U'╝', kLightGrey, kBlue},
      {1, 29, U'G', kLightGrey, kBlue},
      // Background: dark shade in light blue on cyan.
      {3, 0, U'▓', kLightBlue, kCyan},
      {15, 40, U'▓', kLightBlue, kCyan},
      {10, 75, U'▓', kLightBlue, kCyan},
      {24, 79, U'▓', kLightBlue, kCyan},
      // Quote window: frame yellow on blue, interior light grey on blue.
      {4, 6, U'╔', kYellow, kBlue},
      {4, 73, U'╗', kYellow, kBlue},
      {14, 6, U'╚', kYellow, kBlue},
      {14, 73, U'╝', kYellow, kBlue},
      {9, 6, U'║', kYellow, kBlue},
      {9, 73, U'║', kYellow, kBlue},
      {4, 28, U'<', kYellow, kBlue},
      {5, 7, U' ', kLightGrey, kBlue},
      {13, 26, U'P', kLightGrey, kBlue},
      // Tally box: frame, grid and hint in light grey on blue.
      {16, 8, U'╔', kLightGrey, kBlue},
      {16, 71, U'╗', kLightGrey, kBlue},
      {21, 8, U'╚', kLightGrey, kBlue},
      {21, 71, U'╝', kLightGrey, kBlue},
      {16, 17, U'╦', kLightGrey, kBlue},
      {21, 17, U'╩', kLightGrey, kBlue},
      {17, 17, U'║', kLightGrey, kBlue},
      {20, 62, U'║', kLightGrey, kBlue},
      {20, 64, U'F', kLightGrey, kBlue},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(testing::Message() << "cell (" << c.row << ", " << c.col << ")");
    EXPECT_EQ(term.ch(c.row, c.col), c.ch);
    EXPECT_EQ(term.fg(c.row, c.col), c.fg);
    EXPECT_EQ(term.bg(c.row, c.col), c.bg);
  }
  EXPECT_EQ(term.text(1, 29, 11), "GLYPHWRIGHT");
  EXPECT_EQ(term.text(4, 28, 24), "< Enter Quote to Solve >");
  EXPECT_EQ(term.text(13, 19, 42), "       Press HOME to start solving.       ");
  EXPECT_EQ(term.text(20, 64, 7), "F1=Help");
  EXPECT_EQ(term.text(17, 9, 8), "        ") << "an empty quote shows no tally entries";
}

TEST(Screen, TypedQuoteLandsWhereTheKeysPutItWithTheTally) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();

  using Keys = std::function<void()>;
  auto key = [&](VTermKey k, VTermModifier mod = VTERM_MOD_NONE) {
    return Keys([&term, k, mod] { term.key(k, mod); });
  };
  auto type = [&](std::string text) { return Keys([&term, text] { term.type(text); }); };
  struct Step {
    const char* what;
    Keys keys;
    Position cursor;  // where the cursor waits afterwards
  };
  const Step steps[] = {
      {"type aab", type("aab"), quote_cell(1, 4)},
      {"End", key(VTERM_KEY_END), quote_cell(1, 64)},
      {"PgDn", key(VTERM_KEY_PAGEDOWN), quote_cell(7, 64)},
      {"PgUp", key(VTERM_KEY_PAGEUP), quote_cell(1, 1)},
      {"Tab", key(VTERM_KEY_TAB), quote_cell(1, 6)},
      {"Tab again", key(VTERM_KEY_TAB), quote_cell(1, 11)},
      {"Shift-Tab", key(VTERM_KEY_TAB, VTERM_MOD_SHIFT), quote_cell(1, 6)},
      {"Down", key(VTERM_KEY_DOWN), quote_cell(2, 6)},
      {"Right", key(VTERM_KEY_RIGHT), quote_cell(2, 7)},
      {"type Q", type("Q"), quote_cell(2, 8)},
      {"Up", key(VTERM_KEY_UP), quote_cell(1, 8)},
      {"Left", key(VTERM_KEY_LEFT), quote_cell(1, 7)},
      {"Enter", key(VTERM_KEY_ENTER), quote_cell(2, 1)},
      {"Left onto the line above, after its text", key(VTERM_KEY_LEFT), quote_cell(1, 4)},
      {"Backspace", key(VTERM_KEY_BACKSPACE), quote_cell(1, 3)},
      {"Ctrl-Right", key(VTERM_KEY_RIGHT, VTERM_MOD_CTRL), quote_cell(1, 8)},
      {"Ctrl-Left", key(VTERM_KEY_LEFT, VTERM_MOD_CTRL), quote_cell(1, 3)},
      {"PgDn, then x and y at the last cell",
       [&] {
         term.key(VTERM_KEY_PAGEDOWN);
         term.type("xy");
       },
       quote_cell(7, 64)},
  };
  for (const Step& step : steps) {
    step.keys();
    ASSERT_TRUE(term.wait_for([&] { return term.cursor() == step.cursor; }))
        << "after " << step.what << ": cursor at " << term.cursor() << ", expected " << step.cursor
        << "\n"
        << term.screen_text();
  }
  // y overwrote x in the last cell, and the tally followed: x shows nothing, y once.
  EXPECT_TRUE(term.wait_for([&] {
    return term.text(12, 71, 1) == "y" && term.text(17, 63, 7) == " 1 y=  " &&
           term.text(20, 54, 7) == "       ";
  })) << term.screen_text();

  const Position line1 = quote_cell(1, 1), line2 = quote_cell(2, 1);
  EXPECT_EQ(term.text(line1.row, line1.col, 4), "aab ") << "Backspace deleted nothing";
  EXPECT_EQ(term.text(line2.row, line2.col, 8), "      q ") << "a capital is stored in lower case";
  EXPECT_EQ(term.fg(line1.row, line1.col), kLightGrey);
  EXPECT_EQ(term.bg(line1.row, line1.col), kBlue);

  // Tally entries: a to d in the first column, q at the top of the fifth.
  EXPECT_EQ(term.text(17, 9, 7), " 2 a=  ");
  EXPECT_EQ(term.text(18, 9, 7), " 1 b=  ");
  EXPECT_EQ(term.text(17, 45, 7), " 1 q=  ");

  // Home ends entry: the entry editor's title goes, whatever stage follows.
  term.key(VTERM_KEY_HOME);
  EXPECT_TRUE(term.wait_for([&] { return term.text(4, 28, 24) != "< Enter Quote to Solve >"; }))
      << term.screen_text();
}

TEST(Screen, FollowsTheTerminalSize) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("k");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == quote_cell(1, 2); }))
      << term.screen_text();

  // Larger: the 80 x 25 screen in the middle.
  term.resize(27, 84);
  EXPECT_TRUE(term.wait_for([&] {
    return term.text(2, 31, 11) == "GLYPHWRIGHT" && term.text(7, 10, 1) == "k" &&
           term.cursor() == Position{7, 11};
  })) << term.screen_text();

  // 24 rows: PC rows 0 to 23.
  term.resize(24, 80);
  EXPECT_TRUE(term.wait_for([&] {
    return term.text(1, 29, 11) == "GLYPHWRIGHT" && term.cursor() == quote_cell(1, 2);
  })) << term.screen_text();

  // 23 rows: all but PC rows 22 and 24, the cursor where it was.
  term.resize(23, 80);
  EXPECT_TRUE(term.wait_for([&] {
    return term.text(1, 29, 11) == "GLYPHWRIGHT" && term.text(20, 64, 7) == "F1=Help" &&
           term.cursor() == quote_cell(1, 2);
  })) << term.screen_text();

  // Smaller: a message instead of the screen, and keys do nothing.
  term.resize(22, 80);
  EXPECT_TRUE(term.wait_for([&] {
    std::string text = term.screen_text();
    return text.find("GLYPHWRIGHT") == std::string::npos &&
           text.find("at least 80 x 23") != std::string::npos &&
           text.find("This one has 80 x 22.") != std::string::npos;
  })) << term.screen_text();
  term.type("z");
  // Smaller still: the key, sent before, has been read by the time this is shown and handled.
  term.resize(21, 80);
  EXPECT_TRUE(term.wait_for([&] {
    return term.screen_text().find("This one has 80 x 21.") != std::string::npos;
  })) << term.screen_text();

  // Back to 80 x 25: the screen as it was.
  term.resize(25, 80);
  EXPECT_TRUE(term.wait_for([&] {
    return term.text(1, 29, 11) == "GLYPHWRIGHT" && term.text(6, 8, 1) == "k" &&
           term.text(19, 27, 5) == " 1 k=" && term.cursor() == quote_cell(1, 2);
  })) << term.screen_text();
}

}  // namespace
}  // namespace e2e
