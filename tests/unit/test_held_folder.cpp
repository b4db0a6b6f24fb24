// Folders held open: a folder swapped for a link (or renamed away and replaced) after it was
// opened and checked is not reached by the writes that follow; private folders are refused when
// they are links, no folders, another user's or open to others.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "quotefile/held_folder.h"
#include "quotefile/safe_file.h"
#include "quotefile_fixture.h"

namespace {

using namespace quotefile_test;
namespace fs = std::filesystem;

// Every file under `dir`, with its contents.
std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) out[fs::relative(e.path(), dir).string()] = read_file(e.path());
  return out;
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// How the folder is swapped between the check and the write.
enum class Swap { kRenamedAwayAndLinked, kRenamedAwayAndReplaced, kExchangedWithALink };

struct SwapCase {
  Swap swap;
  bool unnamed;      // temporary files without a name, or under hidden names
  bool through_api;  // the folder held by the caller, or opened from a path by the save
};

std::ostream& operator<<(std::ostream& os, const SwapCase& c) {
  const char* swaps[] = {"renamed away and linked", "renamed away and replaced",
                         "exchanged with a link"};
  return os << swaps[static_cast<int>(c.swap)] << (c.unnamed ? ", unnamed" : ", hidden names")
            << (c.through_api ? ", held folder" : ", path");
}

class FolderSwapTest : public ::testing::TestWithParam<SwapCase> {
 protected:
  void SetUp() override {
    set_unnamed_temp_files(GetParam().unnamed);
    // The attacker's folder, writable by others, beside the private one it is to stand in for.
    fs::create_directories("public/elsewhere");
    fs::permissions("public", fs::perms::all);
    write_file("public/elsewhere/solve", "theirs");
    ASSERT_EQ(folder.open_private("public/korvanex"), HeldFolder::Refusal::kNone);
    write_file("public/korvanex/solve", "old");
  }
  void TearDown() override { set_unnamed_temp_files(true); }

  void swap() {
    switch (GetParam().swap) {
      case Swap::kRenamedAwayAndLinked:
        fs::rename("public/korvanex", "public/moved");
        fs::create_directory_symlink("elsewhere", "public/korvanex");
        break;
      case Swap::kRenamedAwayAndReplaced:
        fs::rename("public/korvanex", "public/moved");
        fs::create_directory("public/korvanex");
        write_file("public/korvanex/solve", "theirs");
        break;
      case Swap::kExchangedWithALink:
        fs::create_directory_symlink("elsewhere", "public/link");
        ASSERT_EQ(renameat2(AT_FDCWD, "public/link", AT_FDCWD, "public/korvanex", RENAME_EXCHANGE),
                  0);
        fs::rename("public/link", "public/moved");
        break;
    }
  }

  bool create(SafeFile& file, const std::string& name) {
    return GetParam().through_api ? file.create(folder, name, true, SafeFile::Links::kRefuse)
                                  : file.create("public/korvanex/" + name, true);
  }

  // What lies outside the folder opened: the attacker's files as they were, nothing added.
  void expect_nothing_outside() {
    std::map<std::string, std::string> want = {{"elsewhere/solve", "theirs"}};
    if (GetParam().swap == Swap::kRenamedAwayAndReplaced) want["korvanex/solve"] = "theirs";
    auto found = files_under("public");
    std::erase_if(found, [](const auto& e) { return e.first.starts_with("moved/"); });
    EXPECT_EQ(found, want);
  }

  ScratchDir dir;
  HeldFolder folder;
};

TEST_P(FolderSwapTest, WritesStayInTheFolderOpened) {
  {
    SafeFile replaced, made, abandoned;
    ASSERT_TRUE(create(replaced, "solve"));
    ASSERT_TRUE(create(made, "new"));
    ASSERT_TRUE(create(abandoned, "never"));  // its temporary file is removed where it was made
    swap();
    EXPECT_EQ(replaced.commit(bytes_of("mine")), SafeFile::Result::kDone);
    EXPECT_EQ(made.commit(bytes_of("made")), SafeFile::Result::kDone);
  }
  expect_nothing_outside();
  EXPECT_EQ(files_under("public/moved"),
            (std::map<std::string, std::string>{{"new", "made"}, {"solve", "mine"}}));
  // The folder held serves every later call as well.
  if (GetParam().through_api) {
    EXPECT_TRUE(folder.rename("new", folder, "renamed"));
    EXPECT_TRUE(folder.remove("solve"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"renamed"});
    EXPECT_EQ(folder.open_file("renamed", O_RDONLY | O_CREAT | O_EXCL, 0600), -1);
    EXPECT_EQ(errno, EEXIST);
    expect_nothing_outside();
  }
}

INSTANTIATE_TEST_SUITE_P(Swaps, FolderSwapTest,
                         ::testing::Values(SwapCase{Swap::kRenamedAwayAndLinked, true, true},
                                           SwapCase{Swap::kRenamedAwayAndLinked, false, true},
                                           SwapCase{Swap::kRenamedAwayAndReplaced, false, true},
                                           SwapCase{Swap::kExchangedWithALink, true, true},
                                           SwapCase{Swap::kExchangedWithALink, false, true},
                                           SwapCase{Swap::kRenamedAwayAndLinked, false, false},
                                           SwapCase{Swap::kExchangedWithALink, true, false}));

// A private folder is made where missing (each folder on the way, mode 0700), and refused where
// it is a link, no folder, open to others or another user's; nothing is made through a link.
TEST(HeldFolder, PrivateFolders) {
  ScratchDir dir;
  Umask mask(0);
  HeldFolder folder;
  ASSERT_EQ(folder.open_private("state/deep/korvanex"), HeldFolder::Refusal::kNone);
  EXPECT_EQ(folder.path(), "state/deep/korvanex");
  for (const char* made : {"state", "state/deep", "state/deep/korvanex"})
    EXPECT_EQ(mode_of(made), 0700u) << made;
  HeldFolder solves;
  ASSERT_EQ(solves.open_private(folder, "solves"), HeldFolder::Refusal::kNone);
  EXPECT_TRUE(fs::is_directory("state/deep/korvanex/solves"));

  fs::create_directory("target");
  fs::permissions("target", fs::perms::owner_all);
  fs::create_directory_symlink("target", "linked");
  write_file("plain", "");
  fs::create_directory("open");
  fs::permissions("open", fs::perms::all);
  struct Case {
    const char* path;
    HeldFolder::Refusal want;
  };
  std::vector<Case> cases = {{"linked", HeldFolder::Refusal::kLink},
                             {"linked/", HeldFolder::Refusal::kLink},
                             {"plain", HeldFolder::Refusal::kNotAFolder},
                             {"open", HeldFolder::Refusal::kOpenToOthers},
                             {"plain/below", HeldFolder::Refusal::kUnreachable},
                             {".", HeldFolder::Refusal::kUnreachable}};
  if (geteuid() == 0) {
    fs::create_directory("theirs");
    ASSERT_EQ(chown("theirs", 65534, 65534), 0);
    cases.push_back({"theirs", HeldFolder::Refusal::kForeign});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HeldFolder refused;
    EXPECT_EQ(refused.open_private(c.path), c.want);
    EXPECT_FALSE(refused.is_open());
  }
  // A link on the way that the path names is followed; the folder made below it is checked.
  ASSERT_EQ(folder.open_private("linked/korvanex"), HeldFolder::Refusal::kNone);
  EXPECT_TRUE(fs::is_directory("target/korvanex"));

  SafeFile file;
  EXPECT_FALSE(file.create(folder, "../escape", true));
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
