// A made puzzle in the terminal: /N from a collection of one's own, solved to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "pty_terminal.h"

namespace e2e {
namespace {

constexpr const char* kCollection =
    "Brevity is the soul of wit.\n\t\t-- Shakespeare\n%\n"
    "Ten years of rejection slips is nature's way of telling you to stop writing.\n"
    "\t\t-- R. Geis\n%\n";
// The second entry of the collection in capitals, its line break and tabs before the author
// reduced to one space, as shown_quote joins rows.
constexpr const char* kAnswer =
    "TEN YEARS OF REJECTION SLIPS IS NATURE'S WAY OF TELLING YOU TO STOP WRITING. -- R. GEIS";

// Reads rows 6 to 12 and joins them with single spaces. On a blank row find_last_not_of gives
// npos, which plus 1 wraps to 0, so the whole row is erased and skipped.
std::string shown_quote(const PtyTerminal& term) {
  std::string text;
  for (int r = 6; r < 13; ++r) {
    std::string row = term.text(r, 8, 64);
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

// Counts over the whole output so far, so a caller compares with an earlier count.
std::size_t bells(const PtyTerminal& term) {
  return static_cast<std::size_t>(std::count(term.output().begin(), term.output().end(), '\a'));
}

TEST(Puzzles, NewPuzzleFromOwnCollectionSolvedToTheEnd) {
  TempDir home;
  const auto quotes = home.path() / "quotes";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(quotes) << kCollection;
  PtyTerminal term(Launch{
      .args = {"/N"},
      .env = {{"KORVANEX_QUOTES", quotes.string()}, {"XDG_STATE_HOME", home.path().string()}}});
  ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
  // Cipher and answer differ in letters but not in length, so equal length means the whole quote
  // is drawn.
  ASSERT_TRUE(term.wait_for([&] {
    return shown_quote(term).size() == std::string(kAnswer).size();
  })) << term.screen_text();
  EXPECT_EQ(term.text(1, 72, 6), "Assist");

  // The key, read off the cipher text against the answer; every letter given in the tally's
  // order, Down after each.
  const std::string cipher = shown_quote(term);
  std::string plain;
  for (const char* c = kAnswer; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') plain += *c;
  std::map<char, char> key;
  std::size_t i = 0;
  // The nth cipher letter pairs with the nth answer letter: the first one stands for T.
  for (char c : cipher)
    if (c >= 'a' && c <= 'z') key[c] = plain.at(i++);
  ASSERT_EQ(i, plain.size()) << cipher;
  for (auto [c, p] : key) EXPECT_NE(c - 'a', p - 'A') << "a letter stands for itself";
  const std::size_t bells_before = bells(term);
  // The map iterates in cipher letter order, which keeps each answer in step with Down.
  for (auto [c, p] : key) {
    term.unichar(static_cast<char32_t>(p - 'A' + 'a'));
    term.key(VTERM_KEY_DOWN);
  }
  ASSERT_TRUE(term.wait_for([&] { return shown_quote(term) == kAnswer; })) << term.screen_text();
  ASSERT_TRUE(term.wait_for([&] {
    return term.row_text(13).find("Solved in 0:") != std::string::npos;
  })) << term.screen_text();
  // Leaves time for a second bell to arrive before the count.
  term.pass(200ms);
  EXPECT_EQ(bells(term), bells_before + 1) << "one bell";

  term.key(VTERM_KEY_ESCAPE);
  const ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

}  // namespace
}  // namespace e2e
