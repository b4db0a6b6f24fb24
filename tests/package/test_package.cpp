// The Debian packages that make deb builds with dpkg-buildpackage, source and binary, and the
// binary ones that make deb-test builds again from the source package in another directory:
// the orig tarball, the package's contents and fields, what lintian, appstreamcli and
// desktop-file-validate say of them, whether the two builds are identical, and the packaged
// program, stripped by the package build, run from the package, under autopkgtest and installed.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

// Only the lintian tags that cannot go yet, each explained in the README: the source package's
// (the project has no public address yet for a homepage, a repository, a bug tracker and a watch
// file; the fuzz corpora's quote files are records without line ends) and the binary package's.
const std::set<std::string> kSourceTags = {
    "debian-watch-file-is-missing", "upstream-metadata-missing-bug-tracking",
    "upstream-metadata-missing-repository", "no-homepage-field",
    "very-long-line-length-in-source-file"};
const std::set<std::string> kBinaryTags = {"initial-upload-closes-no-bugs"};
// Given where lintian knows an older policy than the package follows (as bookworm's does).
const std::string kOlderLintianTag = "newer-standards-version";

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

// The date of this version's entry in the upstream CHANGELOG ("1.0.0 (2026-12-24)").
std::string upstream_release_date() {
  std::istringstream lines(read_text(KORVANEX_SOURCE_DIR "/CHANGELOG"));
  const std::string head = KORVANEX_VERSION " (";
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(head) && line.ends_with(")"))
      return line.substr(head.size(), line.size() - head.size() - 1);
  return "";
}

const std::string kUpstreamDir = "korvanex-" KORVANEX_VERSION;

fs::path orig_tarball() { return only_file(kDebDir, "korvanex_", ".orig.tar.gz"); }

// Offset of the middle of the largest loadable segment that holds code.
std::size_t middle_of_code(const std::string& file) {
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  std::size_t best = 0, best_size = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, file.data() + header.e_phoff + i * header.e_phentsize, sizeof segment);
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) && segment.p_filesz > best_size) {
      best = segment.p_offset + segment.p_filesz / 2;
      best_size = segment.p_filesz;
    }
  }
  EXPECT_GT(best_size, 0u) << "no loadable code";
  return best;
}

// The orig tarball: the upstream tree as git knows it, debian/ left out, every entry root's with
// the changelog's date, and the same bytes when made again.
TEST(SourcePackage, OrigTarballIsTheUpstreamTreeMadeReproducibly) {
  const fs::path orig = orig_tarball();
  ASSERT_FALSE(orig.empty()) << "make deb builds it";
  EXPECT_EQ(orig.filename(), "korvanex_" KORVANEX_VERSION ".orig.tar.gz");

  const std::string when =
      first_line(run("date -u -d @" + changelog_field("Timestamp") + " '+%Y-%m-%d %H:%M'").out);
  Command listing = run("tar -tvzf '" + orig.string() + "'");
  ASSERT_EQ(listing.status, 0) << listing.out;
  std::set<std::string> files;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string mode, owner, size, date, time, path;
    words >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    EXPECT_EQ(date + " " + time, when) << line;
    ASSERT_TRUE(path.starts_with(kUpstreamDir + "/")) << line;
    if (!path.ends_with("/")) files.insert(path.substr(kUpstreamDir.size() + 1));
  }
  std::set<std::string> known;
  std::istringstream tracked(run("git -C '" KORVANEX_SOURCE_DIR "' ls-files").out);
  for (std::string path; std::getline(tracked, path);)
    if (!path.starts_with("debian/") && fs::exists(KORVANEX_SOURCE_DIR "/" + path))
      known.insert(path);
  EXPECT_EQ(files, known);

  TempDir again;
  Command made =
      run("'" KORVANEX_SOURCE_DIR "/scripts/package-deb' --orig '" + again.path().string() + "'");
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_TRUE(read_text(orig) == read_text(again.path() / orig.filename()))
      << "made again, it differs (or the tracked files changed since make deb)";

  const std::string dsc = "\n" + read_text(only_file(kDebDir, "korvanex_", ".dsc"));
  EXPECT_NE(dsc.find("\nFormat: 3.0 (quilt)\n"), std::string::npos) << dsc;
  EXPECT_NE(dsc.find(" korvanex_" KORVANEX_VERSION ".orig.tar.gz\n"), std::string::npos) << dsc;
  EXPECT_NE(dsc.find(" korvanex_" + changelog_field("Version") + ".debian.tar.xz\n"),
            std::string::npos)
      << dsc;
}

// The upstream tree alone configures and builds, its manual page dated from CHANGELOG.
TEST(SourcePackage, UpstreamTreeBuildsWithoutDebian) {
  const fs::path orig = orig_tarball();
  ASSERT_FALSE(orig.empty()) << "make deb builds it";
  TempDir dir;
  const std::string tree = (dir.path() / kUpstreamDir).string();
  Command build = run("tar -xzf '" + orig.string() + "' -C '" + dir.path().string() +
                      "' && cmake -S '" + tree + "' -B '" + tree + "/out' -DKORVANEX_TESTS=OFF" +
                      " && cmake --build '" + tree + "/out' -j8 --target korvanex");
  ASSERT_EQ(build.status, 0) << build.out;
  EXPECT_FALSE(fs::exists(tree + "/debian"));
  const std::string date = upstream_release_date();
  ASSERT_FALSE(date.empty()) << "CHANGELOG has no entry for " KORVANEX_VERSION;
  EXPECT_EQ(first_line(read_text(tree + "/out/korvanex.6")),
            ".TH KORVANEX 6 " + date + " \"korvanex " KORVANEX_VERSION "\" \"Games Manual\"");
  PlainRun version = run_plain({"--version"}, false, tree + "/out/korvanex");
  EXPECT_TRUE(version.out.starts_with("korvanex " KORVANEX_VERSION "\n")) << version.out;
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
  std::set<std::string> files;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string mode, owner, size, date, time, path;
    words >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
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
  EXPECT_TRUE(field("Version").starts_with(KORVANEX_VERSION "-")) << field("Version");
  EXPECT_EQ(field("Section"), "games");
  EXPECT_TRUE(field("Maintainer").starts_with("KORVANEX maintainers <")) << field("Maintainer");
  // The system's C++ run-time, not a static copy.
  const std::string depends = field("Depends");
  for (const char* library : {"libc6", "libncursesw6", "libtinfo6", "libstdc++6", "libgcc-s1"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  EXPECT_EQ(field("Recommends"), "fortunes-min");
  EXPECT_EQ(field("Suggests"), "wamerican | wordlist, wamerican-small, wamerican-large");
  const std::string description = run("dpkg-deb -f '" + deb_.string() + "' Description").out;
  EXPECT_NE(description.find("80 columns by 23 lines"), std::string::npos) << description;
}

// Pedantic lintian over the whole upload, the source-only upload and the source package: no tag
// but the listed ones, and each of those explained in the README.
TEST_F(Package, LintianPedanticShowsOnlyTheListedTags) {
  const std::string standards = first_line(
      run("sed -n 's/^Standards-Version: //p' '" KORVANEX_SOURCE_DIR "/debian/control'").out);
  const std::string readme = read_text(KORVANEX_SOURCE_DIR "/README.md");
  std::set<std::string> upload = kSourceTags;
  upload.insert(kBinaryTags.begin(), kBinaryTags.end());
  const struct {
    fs::path file;
    std::set<std::string> tags;
  } cases[] = {
      {only_file(kDebDir, "korvanex_", "_amd64.changes"), upload},
      {only_file(kDebDir, "korvanex_", "_source.changes"), kSourceTags},
      {only_file(kDebDir, "korvanex_", ".dsc"), kSourceTags},
  };
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_FALSE(file.empty());
    Command lintian =
        run("lintian --pedantic --display-info --display-experimental --no-override '" +
            file.string() + "'");
    std::set<std::string> tags;
    std::istringstream lines(lintian.out);
    for (std::string line; std::getline(lines, line);) {
      // "W: korvanex source: tag details"
      const std::size_t colon = line.find(": ", 3);
      if (line.size() < 3 || line[1] != ':' || line[0] == 'N' || colon == std::string::npos)
        continue;
      std::istringstream words(line.substr(colon + 2));
      std::string tag, details;
      words >> tag;
      std::getline(words, details);
      // Lintian's newest policy, where it is older than ours, is no fault of the package.
      const std::string current = " (current is ";
      if (tag == kOlderLintianTag && details.starts_with(" " + standards + current)) {
        const std::string known = details.substr(standards.size() + 1 + current.size());
        if (run("dpkg --compare-versions '" + known.substr(0, known.find(')')) + "' lt '" +
                standards + "'")
                .status == 0) {
          EXPECT_NE(readme.find("`" + tag + "`"), std::string::npos) << tag << " is not explained";
          continue;
        }
      }
      tags.insert(tag);
    }
    EXPECT_EQ(tags, expected) << lintian.out;
  }
  for (const std::string& tag : upload)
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

// The binary packages built again from the .dsc, unpacked elsewhere, are the same bytes.
TEST_F(Package, RebuildFromTheSourcePackageIsIdentical) {
  for (const char* prefix : {"korvanex_", "korvanex-dbgsym_"}) {
    SCOPED_TRACE(prefix);
    const fs::path first = only_file(kDebDir, prefix, ".deb");
    const fs::path second = only_file(kAgainDir, prefix, ".deb");
    ASSERT_FALSE(first.empty() || second.empty()) << "make deb-test builds both";
    EXPECT_EQ(first.filename(), second.filename());
    EXPECT_TRUE(read_text(first) == read_text(second))
        << "diffoscope '" << first.string() << "' '" << second.string() << "' tells how";
  }
  EXPECT_TRUE(fs::is_regular_file(kAgainDir / kUpstreamDir / "debian/control"))
      << "unpacked by dpkg-source -x";
}

// The program as the package build stripped it, linked to the system's libstdc++, passes its
// self-check, and a changed byte of its code fails it; the version, the manual page's date and
// the changelogs agree.
TEST_F(Package, PackagedProgramRunsAndTellsItsVersion) {
  TempDir root, elsewhere;
  unpack(root);
  const fs::path binary = root.path() / "usr/games/korvanex";
  EXPECT_EQ(run("readelf -S '" + binary.string() + "'").out.find(".symtab"), std::string::npos)
      << "not stripped";
  const std::string dynamic = run("readelf -d '" + binary.string() + "'").out;
  EXPECT_NE(dynamic.find("[libstdc++.so.6]"), std::string::npos) << dynamic;
  PlainRun version = run_plain({"--version"}, false, binary.string());
  EXPECT_TRUE(version.out.starts_with("korvanex " KORVANEX_VERSION "\n")) << version.out;

  const std::string share = root.path().string() + "/usr/share";
  const std::string date = upstream_release_date();
  ASSERT_FALSE(date.empty()) << "CHANGELOG has no entry for " KORVANEX_VERSION;
  EXPECT_EQ(first_line(run("zcat '" + share + "/man/man6/korvanex.6.gz'").out),
            ".TH KORVANEX 6 " + date + " \"korvanex " KORVANEX_VERSION "\" \"Games Manual\"");
  EXPECT_NE(run("zcat '" + share + "/doc/korvanex/changelog.gz'")
                .out.find(KORVANEX_VERSION " (" + date + ")"),
            std::string::npos)
      << "the upstream changelog is installed";

  std::string altered = read_text(binary);
  altered[middle_of_code(altered)] ^= 0x20;
  const fs::path copy = elsewhere.path() / "korvanex";
  std::ofstream(copy, std::ios::binary)
      .write(altered.data(), static_cast<std::streamsize>(altered.size()));
  fs::permissions(copy, fs::perms::owner_all);
  {
    PtyTerminal term(Launch{.binary = copy.string(), .cwd = elsewhere.path()});
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 2) << status << "\n" << term.output();
  }

  PtyTerminal term(Launch{.binary = binary.string(), .cwd = elsewhere.path()});
  ASSERT_TRUE(wait_for_entry(term)) << "the self-check must pass\n" << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

const std::string kSudo = ::geteuid() == 0 ? "" : "sudo ";
const std::string kApt = kSudo + "env DEBIAN_FRONTEND=noninteractive apt-get -y -q ";

// debian/tests under autopkgtest's null runner, which installs the packages on this system: both
// tests pass, and the package is purged again.
TEST_F(Package, AutopkgtestPasses) {
  if (run("command -v autopkgtest").status != 0) GTEST_SKIP() << "autopkgtest is not installed";
  TempDir dir;
  const fs::path changes = only_file(kDebDir, "korvanex_", "_amd64.changes");
  Command test = run(kSudo + "autopkgtest --output-dir='" + (dir.path() / "out").string() + "' '" +
                     changes.string() + "' -- null");
  Command purge = run(kApt + "purge korvanex");
  EXPECT_EQ(test.status, 0) << test.out;
  // The summary: a line of the test's name and its result for each.
  std::set<std::string> passed;
  std::istringstream lines(test.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, result;
    if (words >> name >> result && result == "PASS") passed.insert(name);
  }
  EXPECT_EQ(passed, (std::set<std::string>{"smoke", "version"})) << test.out;
  EXPECT_EQ(purge.status, 0) << purge.out;
}

TEST_F(Package, InstallsRunsAndPurgesLeavingNothing) {
  const std::string& apt = kApt;
  Command install = run(apt + "install --no-install-recommends '" + deb_.string() + "'");
  ASSERT_EQ(install.status, 0) << install.out;
  Command listed = run("dpkg-query -L korvanex");
  std::vector<fs::path> files;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);)
    if (!fs::is_directory(line)) files.push_back(line);
  EXPECT_FALSE(files.empty()) << listed.out;

  Command version = run("PATH=/usr/games:$PATH korvanex --version");
  EXPECT_TRUE(version.out.starts_with("korvanex " KORVANEX_VERSION "\n")) << version.out;
  {
    TempDir elsewhere;
    PtyTerminal term(Launch{.binary = "/usr/games/korvanex", .cwd = elsewhere.path()});
    EXPECT_TRUE(wait_for_entry(term)) << term.screen_text();
    term.key(VTERM_KEY_ESCAPE);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 0) << status;
  }

  Command purge = run(apt + "purge korvanex");
  ASSERT_EQ(purge.status, 0) << purge.out;
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file << " is left";
  EXPECT_FALSE(fs::exists("/usr/share/doc/korvanex"));
  const std::string state =
      run("dpkg-query -W -f='${db:Status-Status}' korvanex 2>/dev/null || true").out;
  EXPECT_TRUE(state.empty() || state == "not-installed") << state;
}

}  // namespace
}  // namespace e2e
