// The Debian package that make deb builds: its contents and fields, what lintian and
// desktop-file-validate say of it, and the packaged program, which must pass its self-check
// although the package strips it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDeb = KORVANEX_DEB;

struct Command {
  int status;
  std::string out;  // standard output and error together
};

Command run(const std::string& command) {
  Command result{-1, {}};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) result.out.append(buf, n);
  int wstatus = ::pclose(pipe);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

std::string field(const std::string& name) {
  Command c = run("dpkg-deb -f '" + kDeb + "' " + name);
  return c.out.substr(0, c.out.find('\n'));
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDeb)) << kDeb << " is missing: make deb builds it";
  }
};

TEST_F(Package, ContentsAndFields) {
  Command listing = run("dpkg-deb -c '" + kDeb + "'");
  ASSERT_EQ(listing.status, 0) << listing.out;
  std::set<std::string> files;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("d")) continue;
    std::istringstream words(line);
    std::string mode, owner, size, date, time, path;
    words >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    files.insert(mode + " " + path);
  }
  EXPECT_EQ(files, (std::set<std::string>{
                       "-rwxr-xr-x ./usr/games/korvanex",
                       "-rw-r--r-- ./usr/share/man/man6/korvanex.6.gz",
                       "-rw-r--r-- ./usr/share/applications/korvanex.desktop",
                       "-rw-r--r-- ./usr/share/doc/korvanex/copyright",
                       "-rw-r--r-- ./usr/share/doc/korvanex/changelog.gz",
                   }));

  EXPECT_EQ(field("Package"), "korvanex");
  EXPECT_EQ(field("Version"), KORVANEX_VERSION);
  EXPECT_EQ(field("Section"), "games");
  EXPECT_EQ(kDeb, std::string(KORVANEX_BUILD_DIR) + "/korvanex_" KORVANEX_VERSION "_" +
                      field("Architecture") + ".deb");
  const std::string depends = field("Depends");
  for (const char* library : {"libc6", "libncursesw6", "libtinfo6"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
}

TEST_F(Package, LintianAndDesktopFileValidateAreClean) {
  Command lintian = run("lintian --fail-on error,warning '" + kDeb + "'");
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;

  TempDir dir;
  ASSERT_EQ(run("dpkg-deb -x '" + kDeb + "' '" + dir.path().string() + "'").status, 0);
  const fs::path desktop = dir.path() / "usr/share/applications/korvanex.desktop";
  Command validate = run("desktop-file-validate '" + desktop.string() + "'");
  EXPECT_EQ(validate.status, 0) << validate.out;
  EXPECT_EQ(validate.out, "");
  std::ifstream in(desktop);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nTerminal=true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCategories=Game;LogicGame;\n"), std::string::npos) << text;
}

// The one version number reaches the manual page and the changelog as well.
TEST_F(Package, PackagedProgramRunsAndTellsItsVersion) {
  TempDir root, elsewhere;
  ASSERT_EQ(run("dpkg-deb -x '" + kDeb + "' '" + root.path().string() + "'").status, 0);
  const fs::path binary = root.path() / "usr/games/korvanex";
  PlainRun version = run_plain({"--version"}, false, binary.string());
  EXPECT_EQ(version.out, "korvanex " KORVANEX_VERSION "\n");

  const std::string share = root.path().string() + "/usr/share";
  EXPECT_EQ(run("zcat '" + share + "/man/man6/korvanex.6.gz' | head -1").out,
            ".TH KORVANEX 6 2026-12-22 \"korvanex " KORVANEX_VERSION "\" \"Games Manual\"\n");
  EXPECT_TRUE(run("zcat '" + share + "/doc/korvanex/changelog.gz'")
                  .out.starts_with("korvanex (" KORVANEX_VERSION ") "));

  PtyTerminal term(Launch{.binary = binary.string(), .cwd = elsewhere.path()});
  ASSERT_TRUE(wait_for_entry(term)) << "the self-check must pass\n" << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

}  // namespace
}  // namespace e2e
