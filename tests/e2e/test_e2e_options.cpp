// The command line from outside: the options of the Unix kind work in a pipe and in a terminal
// without taking the screen over, and every other argument keeps its meaning.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

void write_quote(const fs::path& path, const std::string& description, const std::string& line) {
  std::string image = description;
  image.resize(58, ' ');
  image += '\x1A';
  for (int r = 0; r < 8; ++r) {
    std::string row = r == 0 ? " " + line : "";
    row.resize(69, ' ');
    image += row;
  }
  std::ofstream(path, std::ios::binary) << image;
}

struct Case {
  std::vector<std::string> args;
  int status;
  const char* out_starts;  // standard output begins with it; null: nothing on it
  bool err_line;           // one line on standard error
};

const Case kPlainCases[] = {
    {{"--help"}, 0, "Usage: korvanex ", false},
    {{"-h"}, 0, "Usage: korvanex ", false},
    {{"--version"}, 0, "korvanex " KORVANEX_VERSION "\n", false},
    {{"-V"}, 0, "korvanex " KORVANEX_VERSION "\n", false},
    {{"--list"}, 0, "KORVANEX.001\tIn the pipe\n", false},
    {{"--bogus"}, 64, nullptr, true},
    // Not an option: the program starts, and without a terminal it stops at once.
    {{"/X"}, 3, nullptr, true},
    {{"-Q=KORVANEX.001"}, 3, nullptr, true},
};

TEST(CommandLine, WithoutATerminal) {
  TempDir dir;
  write_quote(dir.path() / "KORVANEX.001", "In the pipe", "abc");
  for (const Case& c : kPlainCases) {
    SCOPED_TRACE(c.args[0]);
    PlainRun run = run_plain(c.args, false, KORVANEX_BINARY, dir.path());
    EXPECT_TRUE(run.status.exited && run.status.code == c.status) << run.status;
    if (c.out_starts)
      EXPECT_TRUE(run.out.starts_with(c.out_starts)) << run.out;
    else
      EXPECT_EQ(run.out, "");
    if (c.err_line)
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    else
      EXPECT_EQ(run.err, "");
  }
  PlainRun run = run_plain({"--bogus"});
  EXPECT_NE(run.err.find("--bogus"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

// In a terminal the options print as plain text and leave the screen alone; the listing aligns
// its columns there.
TEST(CommandLine, InATerminal) {
  TempDir dir;
  write_quote(dir.path() / "KORVANEX.002", "Second", "abc");
  write_quote(dir.path() / "KORVANEX.001", "First", "abc");
  struct TermCase {
    const char* arg;
    int status;
    const char* shows;
  };
  for (const TermCase& c :
       {TermCase{"--help", 0, "Usage: korvanex "},
        TermCase{"-V", 0, "korvanex " KORVANEX_VERSION "\r\n"},
        TermCase{"--list", 0, "KORVANEX.001  First\r\nKORVANEX.002  Second\r\n"},
        TermCase{"--nope", 64, "korvanex: unknown option '--nope'"}}) {
    SCOPED_TRACE(c.arg);
    PtyTerminal term(Launch{.args = {c.arg}, .cwd = dir.path()});
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == c.status) << status;
    EXPECT_TRUE(term.output().starts_with(c.shows)) << term.output();
    EXPECT_EQ(term.output().find('\033'), std::string::npos) << "no screen handling expected";
  }
}

TEST(CommandLine, OtherArgumentsKeepTheirMeaning) {
  TempDir dir;
  write_quote(dir.path() / "KORVANEX.001", "d", "loaded by dash q");
  for (const char* arg : {"/X", "-Q=KORVANEX.001"}) {
    SCOPED_TRACE(arg);
    PtyTerminal term(Launch{.args = {arg}, .cwd = dir.path()});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    const bool loads = arg[1] == 'Q';
    EXPECT_EQ(term.text(6, 8, 16), loads ? "loaded by dash q" : std::string(16, ' '));
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
  }
}

// As the desktop menu starts it: the work directory is the program's own data directory, made
// if missing, whatever directory the menu started it in.
TEST(CommandLine, FromTheMenuItWorksInItsDataDirectory) {
  TempDir dir;
  struct Case {
    std::string xdg_data_home;  // empty: unset
    const char* work;           // where the quote files go, relative to dir
  };
  const std::string data = (dir.path() / "data").string();
  for (const Case& c : {Case{data, "data/korvanex"}, Case{"", "home/.local/share/korvanex"},
                        Case{"relative/data", "home/.local/share/korvanex"}}) {
    SCOPED_TRACE(c.work);
    fs::remove_all(dir.path() / "home");
    fs::create_directories(dir.path() / "home");
    PtyTerminal term(Launch{
        .args = {"--from-menu"},
        .cwd = dir.path() / "home",
        .env = {{"HOME", (dir.path() / "home").string()}, {"XDG_DATA_HOME", c.xdg_data_home}}});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.key(VTERM_KEY_ESCAPE);
    EXPECT_TRUE(term.wait_exit().exited);
    EXPECT_TRUE(fs::is_directory(dir.path() / c.work));
  }

  // A quote file there is the one /Q= loads.
  write_quote(dir.path() / "data/korvanex/KORVANEX.001", "d", "in the data dir");
  PtyTerminal term(Launch{.args = {"--from-menu", "/Q=KORVANEX.001"},
                          .cwd = dir.path(),
                          .env = {{"XDG_DATA_HOME", data}}});
  ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
  EXPECT_EQ(term.text(6, 8, 15), "in the data dir");
  term.key(VTERM_KEY_ESCAPE);
  EXPECT_TRUE(term.wait_exit().exited);
}

}  // namespace
}  // namespace e2e
