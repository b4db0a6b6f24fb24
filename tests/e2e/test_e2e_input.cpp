// Keys as terminals really send them: by their arrival time, whole escape sequences, the keypad,
// pastes, bytes that are no characters, Ctrl+L and Ctrl+Z, signals while keys flood in.
#include <gtest/gtest.h>
#include <signal.h>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

std::string quote_text(const PtyTerminal& term, int line, int count) {
  const Position at = quote_cell(line, 1);
  return term.text(at.row, at.col, count);
}

TEST(Input, EscDuringTheOpeningAnimationAndALetterLaterEndTheProgram) {
  PtyTerminal term;
  ASSERT_TRUE(term.wait_for([&] { return term.alt_screen(); })) << term.output();
  term.key(VTERM_KEY_ESCAPE);
  term.pass(150ms);
  term.type("x");
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status << "\n" << term.screen_text();
}

// A terminal that never answers the start-up question keeps the program waiting for a quarter of
// a second; an Esc typed then and a letter well after it are two keys, and the Esc ends it.
TEST(Input, EscAndALetterLaterDuringAnUnansweredStartUpQuestionEndTheProgram) {
  PtyTerminal term(Launch{.answer = [](const std::string&) { return std::string(); }});
  ASSERT_TRUE(term.wait_for([&] { return term.output().find("\033[c") != std::string::npos; }))
      << term.output();
  term.key(VTERM_KEY_ESCAPE);
  term.pass(150ms);
  term.type("a");
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status << "\n" << term.screen_text();
}

// Alt with a cursor key, PgUp or an F-key as rxvt-style terminals send it (Esc, then the key's
// own sequence) is that key with Alt, on which the solving screen does nothing, not an Esc.
TEST(Input, AltKeysSentAsEscBeforeTheirSequenceKeepTheProgramRunning) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("uryyb");
  ASSERT_TRUE(term.wait_text(6, 8, "uryyb")) << term.screen_text();
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(23, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) << term.screen_text();
  for (const char* alt_key : {"\033\033[A", "\033\033OA", "\033\033[5~", "\033\033[13~"}) {
    term.send_keys(alt_key);
    term.pass(20ms);
  }
  // Still solving, the cursor still on b.
  term.unichar('o');
  EXPECT_TRUE(term.wait_text(6, 8, "uryyO")) << term.screen_text();
  term.send_keys("\033\033");
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

TEST(Input, SplitSequencesAndTheKeypad) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == quote_cell(2, 1); }));
  // Esc, then the rest of Up 60 ms later, as over a slow link.
  term.send_keys("\033");
  term.pass(60ms);
  term.send_keys("[A");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor() == quote_cell(1, 1); }))
      << "cursor at " << term.cursor() << "\n"
      << term.screen_text();
  // The keypad types what its keys show; unknown sequences and mouse reports (in any form, the
  // mouse not being asked for) type nothing.
  for (VTermKey k : {VTERM_KEY_KP_7, VTERM_KEY_KP_9, VTERM_KEY_KP_1, VTERM_KEY_KP_3,
                     VTERM_KEY_KP_PLUS, VTERM_KEY_KP_PERIOD})
    term.key(k);
  term.send_keys("\033[E\033[25~\033[29~\033[I\033[<0;10;5M\033[M !!\033[M \xC3\x80!");
  term.type("a");
  EXPECT_TRUE(term.wait_for([&] { return quote_text(term, 1, 8) == "7913+.a "; }))
      << term.screen_text();
}

TEST(Input, BracketedPasteOfCrLfLines) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.send_keys("\033[200~one\r\ntwo\r\nth\033ree\r\n\033[201~");
  EXPECT_TRUE(term.wait_for([&] {
    return quote_text(term, 1, 4) == "one " && quote_text(term, 2, 4) == "two " &&
           quote_text(term, 3, 6) == "three " && term.cursor() == quote_cell(4, 1);
  })) << term.screen_text();
}

TEST(Input, InvalidUtf8IsDroppedNotALostTerminal) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  for (int i = 0; i < 3; ++i) {
    term.send_keys("\xFF");
    term.pass(50ms);
  }
  term.type("a");
  EXPECT_TRUE(term.wait_for([&] { return quote_text(term, 1, 2) == "a "; })) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

TEST(Input, CtrlLRepaintsAndIsNotStored) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("ab");
  ASSERT_TRUE(term.wait_for([&] { return quote_text(term, 1, 2) == "ab"; }));
  term.garble("\033[H\033[2JXYZ");
  term.send_keys("\x0C");
  EXPECT_TRUE(term.wait_for([&] {
    return quote_text(term, 1, 3) == "ab " && term.text(1, 29, 11) == "GLYPHWRIGHT";
  })) << term.screen_text();
  // Where nothing could continue a stopped process, Ctrl+Z does nothing.
  term.send_keys("\x1A");
  term.type("c");
  EXPECT_TRUE(term.wait_for([&] { return quote_text(term, 1, 4) == "abc "; }))
      << term.screen_text();
}

TEST(Input, CtrlZStopsWithTheTerminalRestoredAndContinuesWithTheScreen) {
  PtyTerminal term(Launch{.as_job = true});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("ab");
  ASSERT_TRUE(term.wait_for([&] { return quote_text(term, 1, 2) == "ab"; }));
  term.send_keys("\x1A");
  ASSERT_TRUE(term.wait_for([&] { return term.foreground_stopped(); })) << term.screen_text();
  term.pass(50ms);
  EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
  EXPECT_TRUE(term.left_alt_screen()) << "still on the alternate screen";
  EXPECT_TRUE(term.cursor_shown_at_end()) << "cursor left hidden";
  EXPECT_TRUE(term.paste_mode_off_at_end()) << "bracketed paste left on";

  term.kill_foreground(SIGCONT);
  ASSERT_TRUE(term.wait_for([&] {
    return term.alt_screen() && quote_text(term, 1, 3) == "ab " && term.cursor_visible();
  })) << term.screen_text();
  term.type("c");
  EXPECT_TRUE(term.wait_for([&] { return quote_text(term, 1, 4) == "abc "; }))
      << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

TEST(Input, TerminateSignalEndsTheProgramDuringAFloodOfKeys) {
  PtyTerminal term;
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.flood("abcdefgh", 300ms);
  term.kill(SIGTERM);
  // The keys keep coming; a generous deadline, the program should end at once.
  term.flood("abcdefgh", 5s);
  ExitStatus status = term.wait_exit(1s);
  EXPECT_TRUE(status.signalled && status.signal == SIGTERM) << status;
  EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
}

}  // namespace
}  // namespace e2e
