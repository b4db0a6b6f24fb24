// The assist mode in the terminal: the highlight, the analysis window, End and the key window,
// and a solve killed from outside that /R takes up again.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kBlack = 0;
constexpr int kStripRow = 23;

constexpr Position assignment_cell(char letter) {
  return {17 + (letter - 'a') % 4, 9 + 9 * ((letter - 'a') / 4) + 6};
}

// Per cell of quote line 1 from column 1: H where it shows black on cyan.
std::string marks(const PtyTerminal& term, int count) {
  std::string m;
  for (int c = 0; c < count; ++c) {
    Position p = quote_cell(1, 1 + c);
    m += term.fg(p.row, p.col) == kBlack && term.bg(p.row, p.col) == kCyan ? 'H' : '.';
  }
  return m;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a person sees: glyphs and colours of every cell, and the cursor.
std::string look(const PtyTerminal& term) {
  std::string s = term.screen_text();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) s += std::to_string(term.fg(r, c) * 32 + term.bg(r, c)) + ",";
  Position p = term.cursor();
  return s + std::to_string(p.row) + ":" + std::to_string(p.col) +
         (term.cursor_visible() ? " shown" : " hidden");
}

struct Session {
  TempDir state;
  Launch launch(std::vector<std::string> args) {
    return Launch{.args = std::move(args), .env = {{"XDG_STATE_HOME", state.path().string()}}};
  }
  fs::path solves() const { return state.path() / "korvanex" / "solves"; }
  // The text of the one solve file kept, or nothing. A hidden name is a write under way, not
  // yet in place.
  std::string kept() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(solves(), ec))
      if (!e.path().filename().string().starts_with(".")) return read_all(e.path());
    return "";
  }
};

bool to_solving(PtyTerminal& term, const std::string& quote) {
  if (!wait_for_entry(term)) return false;
  term.type(quote);
  if (!term.wait_text(6, 8, quote)) return false;
  term.key(VTERM_KEY_HOME);
  return term.wait_text(4, 28, "<      Solve Quote     >");
}

// The solving screen of "uryyb jbeyq", with b := O and e := L typed (not yet shown).
bool solving_with_b_and_e(PtyTerminal& term) {
  if (!to_solving(term, "uryyb jbeyq")) return false;
  term.unichar('o');
  term.key(VTERM_KEY_DOWN);
  term.unichar('l');
  return true;
}

TEST(Assist, HighlightFollowsTheCursorAndF2RestoresTheScreen) {
  Session s;
  PtyTerminal term(s.launch({"/a"}));
  ASSERT_TRUE(to_solving(term, "uryyb jbeyq")) << term.screen_text();
  // The cursor starts on b.
  ASSERT_TRUE(term.wait_for([&] { return marks(term, 11) == "....H..H..."; }))
      << term.screen_text();
  term.key(VTERM_KEY_DOWN);  // e
  ASSERT_TRUE(term.wait_for([&] {
    return marks(term, 11) == "........H.." && term.cursor() == assignment_cell('e');
  })) << marks(term, 11);
  term.unichar('l');
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbLyq"));
  EXPECT_EQ(marks(term, 11), "........H..");

  const std::string before = look(term);
  term.function_key(2);
  ASSERT_TRUE(term.wait_for([&] {
    return term.screen_text().find("Analysis of the cipher text") != std::string::npos &&
           term.screen_text().find("Doubled       yy:1") != std::string::npos;
  })) << term.screen_text();
  EXPECT_EQ(term.screen_text().find("uryyb"), std::string::npos) << "the quote is covered";
  term.key(VTERM_KEY_ENTER);  // closes the window, and on the solving screen changes nothing
  ASSERT_TRUE(term.wait_for([&] { return look(term) == before; })) << term.screen_text();

  // A letter that closes the window assigns as well.
  term.function_key(2);
  ASSERT_TRUE(term.wait_for([&] {
    return term.screen_text().find("Analysis of the cipher text") != std::string::npos;
  })) << term.screen_text();
  term.unichar('q');
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbQyq")) << term.screen_text();
  EXPECT_EQ(term.screen_text().find("Analysis"), std::string::npos);
  EXPECT_EQ(term.text(assignment_cell('e').row, assignment_cell('e').col, 1), "Q");

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// F5's pencil view: the letters found over the cipher text as typed, following the keys, until
// Esc puts it away (and only that).
TEST(Assist, PencilViewShowsTheCipherUnderItsLetters) {
  Session s;
  PtyTerminal term(s.launch({"/a"}));
  ASSERT_TRUE(to_solving(term, "uryyb jbeyq")) << term.screen_text();
  term.unichar('o');  // b := O
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOeyq"));
  term.function_key(5);
  ASSERT_TRUE(term.wait_text(4, 16, "< Pencil: each cipher letter under its letter >"))
      << term.screen_text();
  EXPECT_EQ(term.text(5, 8, 11), "    O  O   ");
  EXPECT_EQ(term.text(6, 8, 11), "uryyb jbeyq");
  EXPECT_EQ(term.text(7, 26, 28), " F5 or Esc: the quote again ");
  // The cursor's letter, b, highlighted on both lines.
  Position cipher_b = quote_cell(1, 5), plain_b = {cipher_b.row - 1, cipher_b.col};
  EXPECT_EQ(term.bg(cipher_b.row, cipher_b.col), kCyan);
  EXPECT_EQ(term.bg(plain_b.row, plain_b.col), kCyan);
  term.key(VTERM_KEY_DOWN);  // e
  term.unichar('l');
  ASSERT_TRUE(term.wait_text(5, 8, "    O  OL  ")) << term.screen_text();
  EXPECT_EQ(term.cursor(), assignment_cell('e')) << "the cursor stays in the tally";
  term.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOLyq")) << term.screen_text();
  EXPECT_EQ(term.screen_text().find("Pencil"), std::string::npos);

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// End goes to the next letter without one, and F4 shows the key, gone again at any key.
TEST(Assist, EndAndTheKeyWindow) {
  Session s;
  PtyTerminal term(s.launch({"/A"}));
  ASSERT_TRUE(to_solving(term, "uryyb jbeyq")) << term.screen_text();
  term.unichar('o');  // b := O
  term.key(VTERM_KEY_END);
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('e'); }))
      << term.screen_text();
  term.unichar('l');  // e := L
  term.key(VTERM_KEY_END);
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('j'); }));
  term.unichar('w');  // j := W
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO WOLyq"));

  const std::string before = look(term);
  term.function_key(4);
  ASSERT_TRUE(term.wait_for([&] {
    const std::string t = term.screen_text();
    return t.find("< The key >") != std::string::npos &&
           t.find("Cipher              e  b       j") != std::string::npos &&
           t.find("Plain     O  L    W") != std::string::npos;
  })) << term.screen_text();
  term.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_for([&] { return look(term) == before; })) << term.screen_text();

  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// SGR mouse reports, 1-based, of a cell of the PC screen.
std::string press(Position p) {
  return "\033[<0;" + std::to_string(p.col + 1) + ";" + std::to_string(p.row + 1) + "M";
}
std::string release(Position p) {
  return "\033[<0;" + std::to_string(p.col + 1) + ";" + std::to_string(p.row + 1) + "m";
}
std::string wheel_down(Position p) {
  return "\033[<65;" + std::to_string(p.col + 1) + ";" + std::to_string(p.row + 1) + "M";
}

TEST(Assist, ClickAndWheelMoveTheTallyCursor) {
  Session s;
  PtyTerminal term(s.launch({"/a"}));
  ASSERT_TRUE(to_solving(term, "uryyb jbeyq")) << term.screen_text();
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('b'); }));
  EXPECT_NE(term.output().find("\033[?1006h"), std::string::npos) << "mouse reporting asked for";
  // A click on j of the quote, then on the tally entry of y; the wheel then moves on past z.
  term.send_keys(press(quote_cell(1, 7)) + release(quote_cell(1, 7)));
  ASSERT_TRUE(term.wait_for([&] {
    return term.cursor() == assignment_cell('j') && marks(term, 11) == "......H....";
  })) << marks(term, 11);
  term.send_keys(press({17, 65}) + release({17, 65}));
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('y'); }));
  term.send_keys(wheel_down({10, 10}));
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == assignment_cell('b'); }))
      << "past z to the first tallied letter";
  term.unichar('t');
  ASSERT_TRUE(term.wait_text(6, 8, "uryyT jTeyq"));
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  const std::string& out = term.output();
  EXPECT_LT(out.rfind("\033[?1006h"), out.rfind("\033[?1006l")) << "reporting off at the end";
}

TEST(Assist, KilledMidSolveThenResumed) {
  Session s;
  {
    PtyTerminal term(s.launch({"/A"}));
    ASSERT_TRUE(solving_with_b_and_e(term)) << term.screen_text();
    term.key(VTERM_KEY_DOWN);  // j
    term.key(VTERM_KEY_DOWN);  // q
    ASSERT_TRUE(term.wait_for([&] {
      return term.text(6, 8, 11) == "uryyO jOLyq" && term.cursor() == assignment_cell('q');
    })) << term.screen_text();
    // The file follows the screen once keys stop; it is looked at in short steps, since no
    // output comes to end a wait.
    auto saved = [&] {
      std::string text = s.kept();
      return text.find("letters .O..L") != std::string::npos &&
             text.find("cursor q") != std::string::npos;
    };
    for (int i = 0; i < 250 && !saved(); ++i) term.wait_for([] { return false; }, 20ms);
    ASSERT_TRUE(saved());
    term.kill(SIGKILL);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.signalled && status.signal == SIGKILL) << status;
  }
  PtyTerminal term(s.launch({"/r"}));
  ASSERT_TRUE(term.wait_for([&] {
    return term.text(4, 28, 24) == "<      Solve Quote     >" &&
           term.text(6, 8, 11) == "uryyO jOLyq" &&
           term.text(kStripRow, 27, 26) == "ABCDEFGHIJK MN PQRSTUVWXYZ" &&
           term.cursor() == assignment_cell('q') && term.cursor_visible();
  })) << term.screen_text();
  EXPECT_EQ(term.text(18, 9, 7), " 2 b= O") << "the tally";
  EXPECT_EQ(marks(term, 11), "..........H");
  term.key(VTERM_KEY_BACKSPACE);  // the history came back with the solve: L goes
  ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOeyq")) << term.screen_text();
  term.key(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbeyq")) << term.screen_text();
  term.key(VTERM_KEY_BACKSPACE);  // back at the start: nothing more to undo
  term.unichar('t');              // q := T
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb jbeyT")) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// A change the file has yet to take, within the moment after the last write, is written when a
// signal ends the program.
TEST(Assist, TerminatedRightAfterAChangeKeepsIt) {
  Session s;
  {
    PtyTerminal term(s.launch({"/A"}));
    ASSERT_TRUE(solving_with_b_and_e(term)) << term.screen_text();
    ASSERT_TRUE(term.wait_text(6, 8, "uryyO jOLyq")) << term.screen_text();
    term.kill(SIGTERM);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.signalled && status.signal == SIGTERM) << status;
  }
  EXPECT_NE(s.kept().find("letters .O..L"), std::string::npos) << s.kept();
}

TEST(Assist, ResumeRefusedBeforeTheScreenIsTakenOver) {
  Session s;
  struct Case {
    const char* what;
    const char* file;  // nullptr: none
    const char* message;
  };
  for (const Case& c :
       {Case{"no solve file", nullptr, "No solve to resume."},
        Case{"a damaged one", "KORVANEX SOLVE 1\nname \"x\"\n", "is damaged (line 3)"}}) {
    SCOPED_TRACE(c.what);
    const fs::path file = s.solves() / "0123456789abcdef";
    if (c.file != nullptr) {
      fs::create_directories(s.solves());
      fs::permissions(s.state.path() / "korvanex", fs::perms::owner_all);
      std::ofstream(file, std::ios::binary) << c.file;
    }
    PtyTerminal term(s.launch({"/R"}));
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 1) << status;
    EXPECT_NE(term.output().find(c.message), std::string::npos) << term.output();
    EXPECT_EQ(term.output().find("\033[?1049h"), std::string::npos) << "the screen was taken over";
    if (c.file != nullptr) {
      EXPECT_EQ(read_all(file), c.file);
    }
  }
}

}  // namespace
}  // namespace e2e
