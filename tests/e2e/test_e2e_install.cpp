// The installed program: make install puts the binary and its manual page in place, the copy
// passes its self-check from any directory, and make uninstall takes both away. The build
// directory may be any generator's, with the folders it was configured with (the package build's
// puts the program in games).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

int make(const std::string& target, const fs::path& destdir) {
  // A make of its own: not a job of the make that may have started the tests.
  std::string command = "env -u MAKEFLAGS -u MFLAGS make -s -C '" KORVANEX_SOURCE_DIR "' " +
                        target + " BUILD='" KORVANEX_BUILD_DIR "' PREFIX=/usr DESTDIR='" +
                        destdir.string() + "' >/dev/null";
  return std::system(command.c_str());
}

TEST(Install, InstalledCopyRunsAnywhereAndUninstalls) {
  TempDir root, elsewhere;
  ASSERT_EQ(make("install", root.path()), 0);
  const fs::path binary = root.path() / "usr" / KORVANEX_INSTALL_BINDIR / "korvanex";
  const fs::path manual = root.path() / "usr" / KORVANEX_INSTALL_MANDIR / "man6/korvanex.6";
  ASSERT_TRUE(fs::exists(binary));
  ASSERT_TRUE(fs::exists(manual));
  {
    std::ifstream in(manual);
    std::string title;
    std::getline(in, title);
    EXPECT_NE(title.find("\"korvanex " KORVANEX_VERSION "\""), std::string::npos) << title;
  }

  {
    PtyTerminal term(Launch{.binary = binary.string(), .cwd = elsewhere.path()});
    ASSERT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
  }

  ASSERT_EQ(make("uninstall", root.path()), 0);
  EXPECT_FALSE(fs::exists(binary));
  EXPECT_FALSE(fs::exists(manual));
}

TEST(Install, ManualPageRendersWithoutWarnings) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man here";
  TempDir dir;
  const fs::path err = dir.path() / "stderr";
  // A warning need not change man's exit status, so stderr is kept in a file that must stay empty.
  // The fixed width makes line breaking the same wherever the test runs, and -l reads the built
  // page by path, not an installed one by name.
  std::string command = "MANWIDTH=80 man --warnings -l '" KORVANEX_BUILD_DIR
                        "/korvanex.6' >/dev/null 2>'" +
                        err.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(fs::file_size(err), 0u);
}

}  // namespace
}  // namespace e2e
