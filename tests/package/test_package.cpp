// The Debian package that make deb builds with dpkg-buildpackage (make deb-test builds it twice,
// in two directories): its contents and fields, what lintian, appstreamcli and
// desktop-file-validate say of it, whether the two builds are identical, and the packaged
// program, stripped by the package build, run from the package and installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kDebDir = KORVANEX_BUILD_DIR "/deb";
const fs::path kAgainDir = KORVANEX_BUILD_DIR "/deb-again";

// Only the lintian tags that cannot go yet, each explained in the README.
const std::set<std::string> kExpectedLintianTags = {"initial-upload-closes-no-bugs"};

// status is the exit code from 0 to 255, or -1 when the shell could not be started or was ended by
// a signal.
struct Command {
  int status;
  std::string out;  // standard output and error together
};

// Goes through the shell, so callers wrap paths in single quotes and a path must not contain one.
// The redirection is appended to the text and so binds to the last command alone: in `a || true`
// it applies to `true`.
Command run(const std::string& command) {
  // Starts as a failure, so the early return below cannot be taken for a command that succeeded.
  Command result{-1, {}};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) result.out.append(buf, n);
  // Comes after reading to the end of output: a command with more to say than the pipe holds would
  // otherwise be cut short.
  int wstatus = ::pclose(pipe);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

// Without a newline, find gives npos and substr returns the whole text; empty text stays empty.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A file that cannot be opened reads as an empty string, so a caller sees it as missing content,
// not as an error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The one file in `dir` whose name starts with `prefix` and ends with `suffix`.
fs::path only_file(const fs::path& dir, const std::string& prefix, const std::string& suffix) {
  // directory_iterator throws on a missing directory; the check below turns that case into a count
  // of 0 and an ordinary test failure.
  std::vector<fs::path> found;
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // The underscore in a prefix matters: "korvanex_" does not match "korvanex-dbgsym_...",
      // which lies in the same directory.
      if (name.starts_with(prefix) && name.ends_with(suffix)) found.push_back(entry.path());
    }
  // EXPECT, because ASSERT needs a function returning void. The caller therefore still gets a
  // path, or an empty one, and decides whether to go on.
  EXPECT_EQ(found.size(), 1u) << prefix << "*" << suffix << " in " << dir;
  return found.empty() ? fs::path() : found.front();
}

std::string changelog_field(const std::string& name) {
  return first_line(
      run("dpkg-parsechangelog -l '" KORVANEX_SOURCE_DIR "/debian/changelog' -S " + name).out);
}

// Each test starts from the built package in deb_; a fatal failure in SetUp keeps the test body
// from running, so the bodies can rely on the path being there.
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    deb_ = only_file(kDebDir, "korvanex_", ".deb");
    ASSERT_FALSE(deb_.empty()) << "make deb builds it";
  }
  // Keeps one line, which suits the short fields; Description runs over several lines and is read
  // whole where it is needed.
  std::string field(const std::string& name) const {
    return first_line(run("dpkg-deb -f '" + deb_.string() + "' " + name).out);
  }
  // The package unpacked into `root`.
  void unpack(const TempDir& root) const {
    // A fatal failure here leaves unpack but not the test that called it.
    ASSERT_EQ(run("dpkg-deb -x '" + deb_.string() + "' '" + root.path().string() + "'").status, 0);
  }

  fs::path deb_;
};

TEST_F(Package, ContentsAndFields) {
  Command listing = run("dpkg-deb -c '" + deb_.string() + "'");
  ASSERT_EQ(listing.status, 0) << listing.out;
  // Mode and path form one entry, so a missing file, an extra file and a wrong permission all show
  // up in a single set comparison.
  std::set<std::string> files;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    // The listing has six columns, split at blanks: `-rwxr-xr-x root/root 5120 <date> <time>
    // ./usr/games/korvanex` leaves the last word in path.
    std::string mode, owner, size, date, time, path;
    words >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    // Directories have their owner checked but stay out of the set, so the expected list names
    // files alone.
    if (!line.starts_with("d")) files.insert(mode + " " + path);
  }
  std::set<std::string> expected = {
      "-rwxr-xr-x ./usr/games/korvanex",
      "-rw-r--r-- ./usr/share/man/man6/korvanex.6.gz",
      "-rw-r--r-- ./usr/share/applications/io.github.korvanex.desktop",
      "-rw-r--r-- ./usr/share/metainfo/io.github.korvanex.metainfo.xml",
      "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/korvanex.svg",
      "-rw-r--r-- ./usr/share/doc/korvanex/copyright",
      "-rw-r--r-- ./usr/share/doc/korvanex/changelog.gz",
      "-rw-r--r-- ./usr/share/doc/korvanex/changelog.Debian.gz",
  };
  for (const char* size : {"48x48", "64x64", "128x128", "256x256"})
    expected.insert(std::string("-rw-r--r-- ./usr/share/icons/hicolor/") + size +
                    "/apps/korvanex.png");
  EXPECT_EQ(files, expected);

  EXPECT_EQ(field("Package"), "korvanex");
  EXPECT_EQ(field("Version"), changelog_field("Version"));
  // The hyphen before the Debian revision closes the version: if KORVANEX_VERSION were 1.2, then
  // 1.2-1 would pass and 1.20-1 would not.
  EXPECT_TRUE(field("Version").starts_with(KORVANEX_VERSION "-")) << field("Version");
  EXPECT_EQ(field("Section"), "games");
  EXPECT_TRUE(field("Maintainer").starts_with("KORVANEX maintainers <")) << field("Maintainer");
  const std::string depends = field("Depends");
  for (const char* library : {"libc6", "libncursesw6", "libtinfo6"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  const std::string description = run("dpkg-deb -f '" + deb_.string() + "' Description").out;
  EXPECT_NE(description.find("80 columns by 23 lines"), std::string::npos) << description;
}

// Pedantic lintian over the whole upload: no tag but the listed ones, and each of those
// explained in the README.
TEST_F(Package, LintianPedanticShowsOnlyTheListedTags) {
  const fs::path changes = only_file(kDebDir, "korvanex_", ".changes");
  // Overrides are ignored, so a tag silenced inside the package still counts. The exit status is
  // not looked at; as the expected set is not empty, a lintian that fails to start fails the
  // comparison too.
  Command lintian = run("lintian --pedantic --display-info --display-experimental --no-override '" +
                        changes.string() + "'");
  std::set<std::string> tags;
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string level, package, tag;
    words >> level >> package >> tag;
    // A tag line such as `W: korvanex: some-tag details` gives level "W:" and tag "some-tag".
    // Lines starting with "N:" are notes, and other output has no two-character level.
    if (level.size() == 2 && level[1] == ':' && level != "N:") tags.insert(tag);
  }
  // Equality works both ways: a listed tag that lintian no longer reports fails as well, and must
  // then leave the list.
  EXPECT_EQ(tags, kExpectedLintianTags) << lintian.out;
  const std::string readme = read_text(KORVANEX_SOURCE_DIR "/README.md");
  for (const std::string& tag : kExpectedLintianTags)
    EXPECT_NE(readme.find("`" + tag + "`"), std::string::npos) << tag << " is not explained";
}

TEST_F(Package, DesktopEntryIconsAndMetainfoValidate) {
  TempDir root;
  unpack(root);
  const fs::path share = root.path() / "usr/share";
  const fs::path desktop = share / "applications/io.github.korvanex.desktop";
  Command validate = run("desktop-file-validate '" + desktop.string() + "'");
  EXPECT_EQ(validate.status, 0) << validate.out;
  // Messages can come with status 0, so the output has to be empty too.
  EXPECT_EQ(validate.out, "");
  const std::string entry = read_text(desktop);
  // The newlines at both ends make each search match a whole line; `X-Terminal=true` would not
  // pass for `Terminal=true`.
  for (const char* line : {"\nExec=/usr/games/korvanex --from-menu\n", "\nIcon=korvanex\n",
                           "\nTerminal=true\n", "\nCategories=Game;LogicGame;\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << " missing from\n" << entry;

  const fs::path metainfo = share / "metainfo/io.github.korvanex.metainfo.xml";
  Command appstream =
      run("appstreamcli validate --pedantic --no-color '" + metainfo.string() + "'");
  EXPECT_EQ(appstream.status, 0) << appstream.out;
  // An issue line begins with its level and a colon, as in `I: `, so one search covers all levels,
  // including those that leave the status at 0.
  EXPECT_EQ(appstream.out.find(": "), std::string::npos) << "no issue of any level\n"
                                                         << appstream.out;
  const std::string info = read_text(metainfo);
  EXPECT_NE(info.find("<release version=\"" KORVANEX_VERSION "\""), std::string::npos) << info;
  EXPECT_NE(info.find("<launchable type=\"desktop-id\">io.github.korvanex.desktop<"),
            std::string::npos);

  // The PNGs are the size their directory says, as their header (IHDR) gives it.
  for (int size : {48, 64, 128, 256}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = read_text(share / "icons/hicolor" / dim / "apps/korvanex.png");
    // The last read below takes bytes 20 to 23, so the file must hold at least 24; ASSERT stops
    // before indexing past the end.
    ASSERT_GT(png.size(), 24u) << dim;
    // PNG numbers are big-endian: 00 00 00 80 gives 128. Without the cast to unsigned char, a
    // signed 0x80 would be extended to 0xFFFFFF80.
    auto be32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
      return v;
    };
    // An 8-byte signature and a 4-byte chunk length come first, which puts the chunk type at 12,
    // the width at 16 and the height at 20.
    EXPECT_EQ(png.substr(12, 4), "IHDR") << dim;
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(size)) << dim;
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(size)) << dim;
  }
}

TEST_F(Package, TwoBuildsInDifferentDirectoriesAreIdentical) {
  for (const char* prefix : {"korvanex_", "korvanex-dbgsym_"}) {
    SCOPED_TRACE(prefix);
    const fs::path first = only_file(kDebDir, prefix, ".deb");
    const fs::path second = only_file(kAgainDir, prefix, ".deb");
    ASSERT_FALSE(first.empty() || second.empty()) << "make deb-test builds both";
    // The names carry version and architecture, so a difference there is reported apart from one
    // in the bytes.
    EXPECT_EQ(first.filename(), second.filename());
    // EXPECT_TRUE over ==, since EXPECT_EQ would print both binary files in the failure message.
    EXPECT_TRUE(read_text(first) == read_text(second))
        << "diffoscope '" << first.string() << "' '" << second.string() << "' tells how";
  }
}

// The program as the package build stripped it passes its self-check; the version, the manual
// page's date and the changelog agree.
TEST_F(Package, PackagedProgramRunsAndTellsItsVersion) {
  TempDir root, elsewhere;
  unpack(root);
  const fs::path binary = root.path() / "usr/games/korvanex";
  // strip removes .symtab; the dynamic symbols a program needs to load are in .dynsym, which this
  // search does not match.
  EXPECT_EQ(run("readelf -S '" + binary.string() + "'").out.find(".symtab"), std::string::npos)
      << "not stripped";
  PlainRun version = run_plain({"--version"}, false, binary.string());
  EXPECT_TRUE(version.out.starts_with("korvanex " KORVANEX_VERSION "\n")) << version.out;

  const std::string share = root.path().string() + "/usr/share";
  // -u turns the changelog's local time into UTC, which can change the day: 00:30 at +0200 is
  // 22:30 on the day before.
  const std::string date =
      first_line(run("date -u -d '" + changelog_field("Date") + "' +%Y-%m-%d").out);
  EXPECT_EQ(first_line(run("zcat '" + share + "/man/man6/korvanex.6.gz'").out),
            ".TH KORVANEX 6 " + date + " \"korvanex " KORVANEX_VERSION "\" \"Games Manual\"");

  // The working directory is an empty one outside the unpacked tree, so the program cannot lean on
  // files that happen to lie beside it.
  PtyTerminal term(Launch{.binary = binary.string(), .cwd = elsewhere.path()});
  ASSERT_TRUE(wait_for_entry(term)) << "the self-check must pass\n" << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

// Works on the running system's own package database, so it needs root or a working sudo.
TEST_F(Package, InstallsRunsAndPurgesLeavingNothing) {
  const std::string sudo = ::geteuid() == 0 ? "" : "sudo ";
  // env stands after sudo because sudo may drop variables set by the caller; the setting keeps
  // package configuration from asking questions.
  const std::string apt = sudo + "env DEBIAN_FRONTEND=noninteractive apt-get -y -q ";
  // apt-get takes an argument with a slash in it as a local file, and deb_ has one from its
  // directory; the dependencies are resolved in the same step.
  Command install = run(apt + "install --no-install-recommends '" + deb_.string() + "'");
  ASSERT_EQ(install.status, 0) << install.out;
  Command listed = run("dpkg-query -L korvanex");
  // Collected before the purge, after which dpkg can no longer list them. Directories are left
  // out, as ones like /usr are shared with other packages.
  std::vector<fs::path> files;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);)
    if (!fs::is_directory(line)) files.push_back(line);
  // An empty list would let the check after the purge pass without looking at anything.
  EXPECT_FALSE(files.empty()) << listed.out;

  // /usr/games is put in front because it is not on the PATH of each user, root in particular.
  Command version = run("PATH=/usr/games:$PATH korvanex --version");
  EXPECT_TRUE(version.out.starts_with("korvanex " KORVANEX_VERSION "\n")) << version.out;
  {
    TempDir elsewhere;
    PtyTerminal term(Launch{.binary = "/usr/games/korvanex", .cwd = elsewhere.path()});
    // EXPECT rather than ASSERT, so that a failure here still reaches the purge and the package
    // does not stay installed.
    EXPECT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
  }

  Command purge = run(apt + "purge korvanex");
  ASSERT_EQ(purge.status, 0) << purge.out;
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file << " is left";
  // The package's own directory is checked by name, since the list above holds no directories.
  EXPECT_FALSE(fs::exists("/usr/share/doc/korvanex"));
  // The single quotes keep the shell from expanding `${...}`. dpkg-query fails for a package it
  // does not know, which leaves the output empty; an entry kept as not-installed is accepted as
  // well.
  const std::string state =
      run("dpkg-query -W -f='${db:Status-Status}' korvanex 2>/dev/null || true").out;
  EXPECT_TRUE(state.empty() || state == "not-installed") << state;
}

}  // namespace
}  // namespace e2e
