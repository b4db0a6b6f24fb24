// Solving in the terminal: assignments, the strip, undo, and the next quote.
#include <gtest/gtest.h>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

constexpr int kStripRow = 23;

// Screen column of the assignment column of a cipher letter in the tally box.
constexpr Position assignment_cell(char letter) {
  return {17 + (letter - 'a') % 4, 9 + 9 * ((letter - 'a') / 4) + 6};
}

TEST(Solve, AssignUndoClearAndNextQuote) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("uryyb jbeyq");
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbeyq"));
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(term.fg(kStripRow, 27), kBlue);
  EXPECT_EQ(term.bg(kStripRow, 27), kCyan);
  // The cursor starts on the first letter that occurs: b.
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('b'); }));

  term.unichar('o');  // b -> O
  term.key(VTERM_KEY_DOWN);
  term.unichar('L');  // e -> L
  term.key(VTERM_KEY_DOWN);
  term.key(VTERM_KEY_DOWN);
  term.unichar('w');  // q -> W
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOLyW")) << term.screen_text();
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJK MN PQRSTUV XYZ"));
  EXPECT_EQ(term.ch(assignment_cell('b').row, assignment_cell('b').col), U'O');
  EXPECT_EQ(term.cursor(), assignment_cell('q'));

  term.unichar(' ');  // undo q
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOLyq"));
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJK MN PQRSTUVWXYZ"));

  term.function_key(3);  // undo everything
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbeyq"));
  ASSERT_TRUE(term.wait_text(kStripRow, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

  term.key(VTERM_KEY_HOME);  // another quote: blank, with a fresh tally
  ASSERT_TRUE(term.wait_for([&] {
    return term.text(4, 28, 24) == "< Enter Quote to Solve >" &&
           term.text(6, 8, 11) == "           " && term.text(17, 9, 5) == "     " &&
           term.cursor() == quote_cell(1, 1);
  })) << term.screen_text();
  EXPECT_EQ(term.text(kStripRow, 25, 30).find("ABC"), std::string::npos);

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored());
  EXPECT_TRUE(term.left_alt_screen());
}

}  // namespace
}  // namespace e2e
