// Quote files in the terminal: a quote saved with F7 comes back with /Q= in a later run, and a
// file that cannot be loaded ends the run before the screen is taken over.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(QuoteFile, SavedQuoteComesBackInALaterRun) {
  TempDir dir;
  const fs::path file = dir.path() / "KORVANEX.001";
  {
    PtyTerminal term(Launch{.cwd = dir.path()});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.type("xli uymgo");
    ASSERT_TRUE(term.wait_text(6, 8, "xli uymgo"));
    term.key(VTERM_KEY_HOME);
    ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
    term.unichar('t');  // g := T, an assignment that the save takes back first
    ASSERT_TRUE(term.wait_text(6, 8, "xli uymTo")) << term.screen_text();
    term.function_key(7);
    ASSERT_TRUE(term.wait_text(18, 9, " Enter Description for quote :")) << term.screen_text();
    EXPECT_EQ(term.text(6, 8, 9), "xli uymgo");
    ASSERT_TRUE(term.wait_for([&] { return term.cursor() == Position{19, 10}; }));
    const auto bells_before = std::count(term.output().begin(), term.output().end(), '\a');
    term.type("In the terminal");
    ASSERT_TRUE(term.wait_text(19, 10, "In the terminal"));
    term.key(VTERM_KEY_ENTER);
    // The confirmation with the file name stays long enough to be read; a key typed meanwhile
    // (t again for g) acts once the window has closed. Then the tally box is back.
    ASSERT_TRUE(term.wait_text(20, 9, " SAVED!    (File Name : KORVANEX.001) "))
        << term.screen_text();
    EXPECT_TRUE(fs::exists(file) && fs::file_size(file) == 611);
    term.unichar('t');
    ASSERT_TRUE(term.wait_for([&] {
      return term.text(18, 9, 5) != " Ente" && term.text(6, 8, 9) == "xli uymTo";
    })) << term.screen_text();
    EXPECT_TRUE(term.wait_for([&] {
      return std::count(term.output().begin(), term.output().end(), '\a') > bells_before;
    })) << "the bell";
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
  }

  std::string bytes = read_all(file);
  ASSERT_EQ(bytes.size(), 611u);
  EXPECT_EQ(bytes.substr(0, 59), "In the terminal" + std::string(43, ' ') + '\x1A');
  EXPECT_EQ(bytes.substr(59, 69), " xli uymgo" + std::string(59, ' '));
  EXPECT_EQ(bytes.substr(128), std::string(7 * 69, ' '));

  // Typed in lower case: the file is found all the same.
  PtyTerminal term(Launch{.args = {"/q=korvanex.001"}, .cwd = dir.path()});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.text(6, 8, 11), "xli uymgo  ");
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// A paste into the description gives it the paste's first line; the other lines are not typed
// into the solving screen behind it.
TEST(QuoteFile, PastedDescriptionTakesTheFirstLineOnly) {
  TempDir dir;
  PtyTerminal term(Launch{.cwd = dir.path()});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("xli uymgo");
  ASSERT_TRUE(term.wait_text(6, 8, "xli uymgo"));
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
  term.function_key(7);
  ASSERT_TRUE(term.wait_text(18, 9, " Enter Description for quote :")) << term.screen_text();
  term.send_keys("\033[200~Pasted line\r\nxyz\r\nlu\033[201~");
  ASSERT_TRUE(term.wait_text(19, 10, "Pasted line ")) << term.screen_text();
  term.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_text(20, 9, " SAVED!    (File Name : KORVANEX.001) "))
      << term.screen_text();
  ASSERT_TRUE(term.wait_for([&] { return term.text(18, 9, 5) != " Ente"; })) << term.screen_text();
  term.pass(200ms);
  EXPECT_EQ(term.text(6, 8, 9), "xli uymgo") << "no letter assigned";
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_EQ(read_all(dir.path() / "KORVANEX.001").substr(0, 59),
            "Pasted line" + std::string(47, ' ') + '\x1A');
}

TEST(QuoteFile, FileThatCannotBeLoadedEndsWithStatusOne) {
  struct Case {
    const char* what;
    const char* arg;
    const char* reason;  // on standard error, before the message
  };
  for (const Case& c :
       {Case{"a missing file", "/Q=NOPE", "NOPE: No such file or directory"},
        Case{"a damaged file", "/Q=BAD",
             "BAD: not a quote file: it ends after 28 bytes, before the end-of-description mark"},
        Case{"a name too long", "/Q=ABCDEFGHIJKLM",
             "ABCDEFGHIJKLM: name longer than 12 characters"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::ofstream(dir.path() / "BAD", std::ios::binary) << "no mark at offset 58 in here";
    std::ofstream(dir.path() / "ABCDEFGHIJKL", std::ios::binary)
        << std::string(58, ' ') << '\x1A' << std::string(8 * 69, ' ');
    PtyTerminal term(Launch{.args = {c.arg}, .cwd = dir.path()});
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 1) << status;
    const std::string& out = term.output();
    EXPECT_TRUE(out.ends_with("korvanex: " + std::string(c.reason) +
                              "\r\n\r\nError loading quote!\r\n\r\n"))
        << out;
    EXPECT_EQ(out.find("\033[?1049h"), std::string::npos) << "the screen was taken over: " << out;
    EXPECT_NE(term.screen_text().find("Error loading quote!"), std::string::npos)
        << term.screen_text();
  }
}

// A file-size limit makes the write fail instead of ending the program: the save shows error 5
// as for any failing write, and the run goes on.
TEST(QuoteFile, FileSizeLimitIsErrorFive) {
  TempDir dir;
  PtyTerminal term(Launch{.binary = "/bin/sh",
                          .args = {"-c", std::string("ulimit -f 0; exec ") + KORVANEX_BINARY},
                          .cwd = dir.path()});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  term.type("ab");
  term.key(VTERM_KEY_HOME);
  ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
  term.function_key(7);
  ASSERT_TRUE(term.wait_text(18, 9, " Enter Description for quote :")) << term.screen_text();
  term.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_text(18, 9, " An error has occurred while saving.  Error Code : 5"))
      << term.screen_text();
  EXPECT_EQ(term.text(19, 9, 30), " \"Could not write quote file!\"");
  term.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_for([&] { return term.text(18, 9, 5) != " An e"; })) << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
  EXPECT_TRUE(term.termios_restored()) << "canonical mode or echo still off";
}

// Ended from outside while the description is typed: the old file is as it was, and no temporary
// file is left where the program could remove it (a kill leaves at most a hidden name).
TEST(QuoteFile, EndedWhileTheDescriptionIsTypedKeepsTheOldFile) {
  const std::string old_file =
      "the old one" + std::string(47, ' ') + '\x1A' + " qeb lia" + std::string(61 + 7 * 69, ' ');
  for (int signal : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    std::ofstream(dir.path() / "KORVANEX.005", std::ios::binary) << old_file;
    PtyTerminal term(Launch{.args = {"/Q=KORVANEX.005"}, .cwd = dir.path()});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.key(VTERM_KEY_HOME);
    ASSERT_TRUE(term.wait_text(4, 28, "<      Solve Quote     >")) << term.screen_text();
    term.function_key(7);
    ASSERT_TRUE(term.wait_text(19, 10, "the old one")) << term.screen_text();
    term.type("half");
    ASSERT_TRUE(term.wait_text(19, 10, "halfold one"));
    term.kill(signal);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.signalled && status.signal == signal) << status;
    EXPECT_EQ(read_all(dir.path() / "KORVANEX.005"), old_file);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (signal != SIGKILL || !entry.path().filename().string().starts_with("."))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"KORVANEX.005"});
  }
}

}  // namespace
}  // namespace e2e
