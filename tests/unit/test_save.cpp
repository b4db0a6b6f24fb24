// Saving a quote: the file written, the numbered names, the windows, and every failure leaving
// what is on disk as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "quotefile/safe_file.h"
#include "quotefile_fixture.h"

namespace {

using namespace quotefile_test;
namespace fs = std::filesystem;

// Screen rows of the description and error windows' interior (frame rows 16 and 21).
constexpr int kHeadingRow = 18, kLineRow = 19, kConfirmRow = 20;
constexpr int kInteriorCol = 9, kInteriorWidth = 62;
constexpr int kFieldCol = 10;

// A hidden temporary file as a save that was killed leaves it.
constexpr const char* kPlantedTemp = ".korvanex-save-Ab12Cd";

const std::string kOldFile = quote_file("the old one", {"qeb lia ujk"});

class SaveTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    open_quote_screens();
    tally_box = region(16, 8, 6, 64);
    console.on_key_wait = [this](const pc::ScreenMemory& s) { note(s); };
    console.on_frame = [this](const pc::ScreenMemory& s) {
      std::string line = text(s, kConfirmRow, kInteriorCol, kInteriorWidth);
      if (line.starts_with(" SAVED!")) confirmations.push_back(line);
    };
  }

  // For a run of the whole program: the machine as at process start, nothing seen yet.
  void fresh_machine() {
    ProgramTest::SetUp();
    errors.clear();
    fields.clear();
    confirmations.clear();
  }

  void TearDown() override {
    std::vector<std::string> left = temp_files(dir.path());
    std::erase(left, kPlantedTemp);
    EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary file was left";
  }

  void set_line(int line, const std::string& text) {
    std::memcpy(&quote[line][1], text.data(), text.size());
  }

  // What a window showed while a key was awaited: an error window's heading, line and colours;
  // the description field.
  struct ErrorShown {
    std::string heading, line;
    int attributes;  // frame, then text
  };
  void note(const pc::ScreenMemory& s) {
    std::string heading = text(s, kHeadingRow, kInteriorCol, kInteriorWidth);
    if (heading.starts_with(" An error"))
      errors.push_back({heading, text(s, kLineRow, kInteriorCol, kInteriorWidth),
                        s.cells[16][8].attr << 8 | s.cells[kHeadingRow][kInteriorCol].attr});
    if (heading.starts_with(" Enter Description for quote :"))
      fields.push_back(text(s, kLineRow, kFieldCol, static_cast<int>(kDescLength)));
  }

  // save_quote with this typed in the description field and Enter (or Enter for an error window).
  int save(const std::string& typed) {
    console.push_text(typed);
    console.push(bios::kEnter);
    return save_quote();
  }

  static std::string text(const pc::ScreenMemory& s, int row, int col, int count) {
    std::string out;
    for (int c = col; c < col + count; ++c) out += static_cast<char>(s.cells[row][c].ch);
    return out;
  }
  static std::string region(int row, int col, int rows, int cols) {
    std::string out;
    for (int r = row; r < row + rows; ++r) out += text(pc::video(), r, col, cols) + '\n';
    return out;
  }
  static std::string padded(std::string s, std::size_t width = kInteriorWidth) {
    s.resize(width, ' ');
    return s;
  }
  static std::string error_heading(int code) {
    return padded(" An error has occurred while saving.  Error Code : " + std::to_string(code));
  }
  static std::string error_line(const std::string& message) {
    return padded(" \"" + message + "\"");
  }
  static std::string confirmation(const std::string& name) {
    return padded(" SAVED!    (File Name : " + name + ") ");
  }
  // The description field as shown: the text, then the fill character (a space).
  static std::string field(const std::string& typed) { return padded(typed, kDescLength); }

  // Every entry of the directory, with its contents (links as their target).
  std::map<std::string, std::string> disk() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      std::string name = e.path().filename();
      if (fs::is_symlink(e.symlink_status()))
        out[name] = "-> " + fs::read_symlink(e.path()).string();
      else if (fs::is_directory(e.status()))
        out[name] = "<dir>";
      else
        out[name] = read_file(e.path());
    }
    return out;
  }

  // The error window for `code` was shown, alone, and the tally box came back when it closed.
  void expect_error_shown(int code, const std::string& message) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].heading, error_heading(code));
    EXPECT_EQ(errors[0].line, error_line(message));
    EXPECT_EQ(errors[0].attributes, 0x0404) << "red on black";
    EXPECT_TRUE(fields.empty()) << "no description may be asked for";
    EXPECT_TRUE(confirmations.empty());
    EXPECT_EQ(console.bells(), 0);
    EXPECT_EQ(region(16, 8, 6, 64), tally_box);
  }

  ScratchDir dir;
  std::string tally_box;
  std::vector<ErrorShown> errors;
  std::vector<std::string> fields, confirmations;
};

// Cases where the temporary file matters run twice: unnamed until it is put in place (where the
// file system allows), and under a hidden name (elsewhere).
class SaveDiskTest : public SaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    set_unnamed_temp_files(GetParam());
  }
  void TearDown() override {
    SaveTest::TearDown();
    set_unnamed_temp_files(true);
  }
  // The quote to save: one that has its file already, or a new one.
  void start_quote(bool loaded) {
    if (loaded) {
      write_file("KORVANEX.005", kOldFile);
      std::strcpy(quote_name, "KORVANEX.005");
    } else {
      std::strcpy(quote_name, kBlankQuoteName);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(TempFiles, SaveDiskTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Unnamed" : "HiddenName";
                         });

// --- Saving through the solving screen -------------------------------------------------------

TEST_F(SaveTest, FirstSaveMakesTheFileWithTheQuoteAsTyped) {
  Umask mask(027);
  set_line(0, "xli uymgo fvsar");
  set_line(6, "jsb");
  count_abc();
  console.push_text("t");  // assignments, which F7 takes back before it saves
  console.push(bios::kDown);
  console.push_text("h");
  console.push(bios::kF7);
  console.push_text("A fine day");
  console.push(bios::kEnter);
  console.push(bios::kEsc);
  ASSERT_EQ(solve_quote(), kStageEnd);

  EXPECT_EQ(disk(), (std::map<std::string, std::string>{
                        {"KORVANEX.001", quote_file("A fine day", {"xli uymgo fvsar", "", "", "",
                                                                   "", "", "jsb"})}}));
  EXPECT_EQ(mode_of("KORVANEX.001"), 0640u) << "0666 less the umask";
  EXPECT_EQ(fs::file_size("KORVANEX.001"), kQuoteFileSize);
  EXPECT_STREQ(quote_name, "KORVANEX.001");
  ASSERT_EQ(fields.size(), 11u) << "the field waited for each key typed and for Enter";
  EXPECT_EQ(fields.front(), field(""));
  EXPECT_EQ(fields.back(), field("A fine day"));
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(confirmations[0], confirmation("KORVANEX.001"));
  EXPECT_EQ(console.bells(), 1);
}

TEST_F(SaveTest, DescriptionWindowAndConfirmation) {
  set_line(0, "ab");
  std::string shown;
  int attributes = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    shown = region(16, 8, 6, 64);
    attributes = s.cells[16][8].attr << 16 | s.cells[18][9].attr << 8 | s.cells[19][kFieldCol].attr;
  };
  ASSERT_EQ(save("Hi"), 0);
  EXPECT_EQ(shown, "\xC9" + std::string(62, '\xCD') + "\xBB\n" +                       //
                       "\xBA" + padded("") + "\xBA\n" +                                //
                       "\xBA" + padded(" Enter Description for quote :") + "\xBA\n" +  //
                       "\xBA " + field("Hi") + "   \xBA\n" +                           //
                       "\xBA" + padded("") + "\xBA\n" +                                //
                       "\xC8" + std::string(62, '\xCD') + "\xBC\n");
  EXPECT_EQ(attributes, 0x020202) << "green on black: frame, text, field";
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(confirmations[0], confirmation("KORVANEX.001"));
  EXPECT_EQ(region(16, 8, 6, 64), tally_box) << "the tally box shows again";
  EXPECT_EQ(kit::windows().size(), 2u);
}

TEST_P(SaveDiskTest, SecondSaveOverwritesAndOffersTheDescription) {
  set_line(0, "ab");
  ASSERT_EQ(save("first try"), 0);
  fs::permissions("KORVANEX.001", fs::perms::owner_read | fs::perms::owner_write);
  fields.clear();
  set_line(1, "cd");
  ASSERT_EQ(save("second"), 0);
  EXPECT_EQ(fields.front(), field("first try"));
  EXPECT_EQ(disk(), (std::map<std::string, std::string>{
                        {"KORVANEX.001", quote_file("secondtry", {"ab", "cd"})}}));
  EXPECT_EQ(mode_of("KORVANEX.001"), 0600u) << "the replaced file's mode is kept";
  EXPECT_EQ(confirmations.back(), confirmation("KORVANEX.001"));
}

TEST_F(SaveTest, EscInTheFieldStillSaves) {
  set_line(0, "ab");
  console.push(bios::kF7);
  console.push_text("kept");
  console.push(bios::kEsc);  // ends the field, not the solving screen
  console.push(bios::kEsc);
  count_abc();
  ASSERT_EQ(solve_quote(), kStageEnd);
  EXPECT_EQ(read_file("KORVANEX.001"), quote_file("kept", {"ab"}));
}

TEST_F(SaveTest, FieldTakesAtMost58Characters) {
  set_line(0, "ab");
  ASSERT_EQ(save(std::string(70, 'w')), 0);
  // Past the end the cursor stays on the last cell, which each further key overtypes.
  EXPECT_EQ(read_file("KORVANEX.001").substr(0, kDescLength + 1),
            std::string(kDescLength, 'w') + '\x1A');
}

// After Home the next quote has no file: its first save takes a new number.
TEST_F(SaveTest, NextQuoteGetsANewNumber) {
  fresh_machine();
  console.push_text("ab");
  console.push({bios::kHome, bios::kF7});
  console.push_text("one");
  console.push({bios::kEnter, bios::kHome});
  console.push_text("cd");
  console.push({bios::kHome, bios::kF7});
  console.push_text("two");
  console.push({bios::kEnter, bios::kEsc});
  ASSERT_EQ(run_program({}), 0);
  EXPECT_EQ(disk(),
            (std::map<std::string, std::string>{{"KORVANEX.001", quote_file("one", {"ab"})},
                                                {"KORVANEX.002", quote_file("two", {"cd"})}}));
  EXPECT_EQ(confirmations,
            (std::vector<std::string>{confirmation("KORVANEX.001"), confirmation("KORVANEX.002")}));
}

// A quote loaded with /Q= is saved back to the file it came from, whatever its spelling on disk;
// the confirmation shows the upper-case name.
TEST_F(SaveTest, LoadedQuoteIsSavedBackToItsFile) {
  struct Case {
    const char* on_disk;
    const char* option;
  };
  for (const Case& c :
       {Case{"korvanex.005", "/Q=korvanex.005"}, Case{"korvanex.005", "/Q=KORVANEX.005"},
        Case{"Korvanex.005", "-q=KORVANEX.005"}}) {
    SCOPED_TRACE(c.option);
    fresh_machine();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    write_file(c.on_disk, kOldFile);
    console.push({bios::kHome, bios::kF7, bios::kEnd});
    console.push_text(" again");
    console.push({bios::kEnter, bios::kEsc});
    ASSERT_EQ(run_program({c.option}), 0);
    EXPECT_EQ(disk(), (std::map<std::string, std::string>{
                          {c.on_disk, quote_file("the old one again", {"qeb lia ujk"})}}));
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), field("the old one"));
    EXPECT_EQ(confirmations, std::vector<std::string>{confirmation("KORVANEX.005")});
  }
}

// A quote file that is a symbolic link: the file it points at is replaced, the link stays.
TEST_P(SaveDiskTest, SymbolicLinkIsWrittenThrough) {
  fs::create_directory("store");
  write_file("store/real.q", kOldFile);
  fs::permissions("store/real.q",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("store/real.q", "KORVANEX.005");
  std::strcpy(quote_name, "KORVANEX.005");
  set_line(0, "new text");
  std::strcpy(desc, "linked");
  ASSERT_EQ(save(""), 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("KORVANEX.005")));
  EXPECT_EQ(fs::read_symlink("KORVANEX.005"), "store/real.q");
  EXPECT_EQ(read_file("store/real.q"), quote_file("linked", {"new text"}));
  EXPECT_EQ(mode_of("store/real.q"), 0640u);
  EXPECT_EQ(temp_files(dir.path() / "store"), std::vector<std::string>{});
}

// A line feed or an early terminator that a file written elsewhere brought in would shift the
// layout; they are written as spaces, so the saved file loads back.
TEST_F(SaveTest, BytesThatWouldBreakTheLayoutAreWrittenAsSpaces) {
  write_file("ELSEWHERE", "short\n" + std::string(1, '\x1A') + " ab\n" + std::string(10, 'c'));
  std::strcpy(quote_name, "ELSEWHERE");
  ASSERT_EQ(load_quote(), kLoaded);
  ASSERT_EQ(save(""), 0);
  std::string want = quote_file("short", {"ab", std::string(9, 'c')});
  want[kDescLength + 1 + kRowLength] = 'c';  // row 1 holds all ten, from its margin on
  EXPECT_EQ(read_file("ELSEWHERE"), want);
  clear_quote_rows();
  EXPECT_EQ(load_quote(), kLoaded);
}

// --- The free-number search ------------------------------------------------------------------

struct GapCase {
  std::vector<std::string> present;  // empty files, directories (ending in /) and dangling links
  const char* chosen;
};

std::ostream& operator<<(std::ostream& os, const GapCase& c) {
  os << "present:";
  for (auto& p : c.present) os << ' ' << p;
  return os;
}

class SaveGapTest : public SaveTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(SaveGapTest, TakesTheLowestFreeNumber) {
  for (const std::string& p : GetParam().present) {
    if (p.ends_with('/'))
      fs::create_directory(p);
    else if (p.ends_with('@'))
      fs::create_symlink("nowhere", p.substr(0, p.size() - 1));
    else
      write_file(p, "taken");
  }
  auto before = disk();
  set_line(0, "ab");
  ASSERT_EQ(save("x"), 0);
  EXPECT_STREQ(quote_name, GetParam().chosen);
  auto after = disk();
  EXPECT_EQ(after[GetParam().chosen], quote_file("x", {"ab"}));
  after.erase(GetParam().chosen);
  EXPECT_EQ(after, before) << "nothing else is touched";
}

INSTANTIATE_TEST_SUITE_P(
    Directories, SaveGapTest,
    ::testing::Values(
        GapCase{{}, "KORVANEX.001"}, GapCase{{"KORVANEX.000"}, "KORVANEX.001"},
        GapCase{{"KORVANEX.001", "KORVANEX.002", "KORVANEX.004"}, "KORVANEX.003"},
        // A name is taken by any entry that matches it ignoring case, readable or not.
        GapCase{{"KORVANEX.001", "korvanex.002", "Korvanex.003"}, "KORVANEX.004"},
        GapCase{{"KORVANEX.001/", "KORVANEX.002@"}, "KORVANEX.003"},
        // Hidden temporary files left by a killed save, and other names, are no quote files.
        GapCase{{kPlantedTemp, "KORVANEX.1", "KORVANEX.0001", "XKORVANEX.001"}, "KORVANEX.001"}));

// A number taken by someone else while the description is typed is not overwritten: the quote
// moves on to the next free one.
TEST_P(SaveDiskTest, NumberTakenMeanwhileIsNotOverwritten) {
  set_line(0, "ab");
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    note(s);
    if (fields.size() == 1) write_file("KORVANEX.001", "someone else's");
  };
  ASSERT_EQ(save("mine"), 0);
  EXPECT_EQ(disk(),
            (std::map<std::string, std::string>{{"KORVANEX.001", "someone else's"},
                                                {"KORVANEX.002", quote_file("mine", {"ab"})}}));
  EXPECT_STREQ(quote_name, "KORVANEX.002");
  EXPECT_EQ(confirmations, std::vector<std::string>{confirmation("KORVANEX.002")});
}

TEST_F(SaveTest, AllNumbersTakenIsErrorOneEveryTime) {
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "KORVANEX.%03d", n);
    write_file(name, "");
  }
  set_line(0, "ab");
  console.push(bios::kF7);
  console.push_text("q");
  console.push({bios::kF7, bios::kF1, bios::kEsc});
  count_abc();
  ASSERT_EQ(solve_quote(), kStageEnd);
  ASSERT_EQ(errors.size(), 2u);
  for (const ErrorShown& e : errors) {
    EXPECT_EQ(e.heading, error_heading(1));
    EXPECT_EQ(e.line, error_line("Too many quotes in directory!"));
  }
  EXPECT_STREQ(quote_name, kBlankQuoteName);
  EXPECT_TRUE(fields.empty());
  EXPECT_EQ(fs::file_size("KORVANEX.999"), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 999);
  EXPECT_EQ(console.keys_left(), 0u) << "one key closes each error window, F1 included";
}

// --- Failures: each shown in the error window, and nothing on disk changed -------------------

struct SpaceCase {
  std::optional<std::uint64_t> free;  // nothing: the drive is invalid
  int want;
};

std::ostream& operator<<(std::ostream& os, const SpaceCase& c) {
  return os << (c.free ? std::to_string(*c.free) + " bytes free" : "no drive");
}

class SaveSpaceTest : public SaveTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SaveSpaceTest, DriveAndFreeSpace) {
  auto free = GetParam().free;
  pc::hardware().free_space = [free] { return free; };
  set_line(0, "ab");
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "a quote with a file" : "a new quote");
    errors.clear();
    if (loaded) {
      write_file("KORVANEX.005", kOldFile);
      std::strcpy(quote_name, "korvanex.005");
    }
    std::strcpy(desc, "typed before");
    auto before = disk();
    int want = GetParam().want;
    if (want == 0) {
      ASSERT_EQ(save("new"), 0);
      EXPECT_STREQ(quote_name, loaded ? "KORVANEX.005" : "KORVANEX.001");
      continue;
    }
    console.push(bios::kEnter);
    ASSERT_EQ(save_quote(), want);
    expect_error_shown(want, want == 3 ? "Could not access drive" : "No space left on drive!");
    EXPECT_EQ(disk(), before);
    EXPECT_STREQ(quote_name, loaded ? "korvanex.005" : kBlankQuoteName) << "left as it was";
    EXPECT_STREQ(desc, "typed before");
  }
}

INSTANTIATE_TEST_SUITE_P(Seam, SaveSpaceTest,
                         ::testing::Values(SpaceCase{std::nullopt, 3}, SpaceCase{0, 4},
                                           SpaceCase{799, 4}, SpaceCase{800, 0},
                                           // More than 32 bits can count.
                                           SpaceCase{std::uint64_t{1} << 40, 0},
                                           SpaceCase{(std::uint64_t{1} << 32) + 10, 0}));

TEST_P(SaveDiskTest, DirectoryThatCannotTakeANewFileIsErrorTwo) {
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir.path() / "gone");  // still the current directory, but nothing can be made in it
  set_line(0, "ab");
  console.push(bios::kEnter);
  int result = save_quote();
  fs::current_path(dir.path());
  ASSERT_EQ(result, 2);
  expect_error_shown(2, "Could not open file for saving!");
  EXPECT_STREQ(quote_name, "KORVANEX.001") << "the chosen name stays for the next F7";
  EXPECT_EQ(desc_text(), std::string(kDescLength, ' '));
}

TEST_F(SaveTest, QuoteFileThatIsADirectoryIsErrorTwo) {
  fs::create_directory("KORVANEX.005");
  write_file("KORVANEX.005/inside", "x");
  std::strcpy(quote_name, "KORVANEX.005");
  std::strcpy(desc, "kept");
  auto before = disk();
  console.push(bios::kEnter);
  ASSERT_EQ(save_quote(), 2);
  expect_error_shown(2, "Could not open file for saving!");
  EXPECT_EQ(disk(), before);
  EXPECT_EQ(read_file("KORVANEX.005/inside"), "x");
  EXPECT_STREQ(quote_name, "KORVANEX.005");
}

// A write-protected quote file in a directory that would let the rename replace it: the save is
// refused, as the user who may not write the file.
TEST_P(SaveDiskTest, WriteProtectedFileIsErrorTwoAndStaysAsItWas) {
  fs::permissions(dir.path(), fs::perms::all);
  write_file("KORVANEX.005", kOldFile);
  fs::permissions("KORVANEX.005",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::strcpy(quote_name, "KORVANEX.005");
  set_line(0, "ab");
  console.push(bios::kEnter);
  int result = run_unprivileged([this] {
    int code = save_quote();
    // The child also reports what it showed: the error window, and no description field.
    bool shown = errors.size() == 1 && errors[0].heading == error_heading(code);
    return code | (shown ? 0x10 : 0) | (fields.empty() ? 0x20 : 0);
  });
  EXPECT_EQ(result, 2 | 0x10 | 0x20);
  EXPECT_EQ(read_file("KORVANEX.005"), kOldFile);
  EXPECT_EQ(mode_of("KORVANEX.005"), 0444u);
  EXPECT_EQ(disk().size(), 1u);
}

// Writes that fail (here the file size limit: write returns EFBIG, even for root) are error 5,
// never "SAVED!", and replace nothing.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_P(SaveDiskTest, FailedWriteIsErrorFiveAndReplacesNothing) {
  set_line(0, "ab");
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "a quote with a file" : "a new quote");
    errors.clear();
    fields.clear();
    start_quote(loaded);
    auto before = disk();
    console.push_text("lost");
    console.push(bios::kEnter);
    console.push(bios::kEnter);  // closes the error window
    int result;
    {
      FileSizeLimit limit(100);
      result = save_quote();
    }
    ASSERT_EQ(result, 5);
    EXPECT_EQ(fields.size(), 5u) << "the description was asked for first";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].heading, error_heading(5));
    EXPECT_EQ(errors[0].line, error_line("Could not write quote file!"));
    EXPECT_TRUE(confirmations.empty()) << "never SAVED!";
    EXPECT_EQ(console.bells(), 0);
    EXPECT_EQ(disk(), before);
    EXPECT_STREQ(quote_name, loaded ? "KORVANEX.005" : kBlankQuoteName);
    EXPECT_EQ(region(16, 8, 6, 64), tally_box);
    EXPECT_EQ(kit::windows().size(), 2u);
  }
}

TEST_F(SaveTest, ErrorWindowForEachCode) {
  const char* messages[] = {nullptr,
                            "Too many quotes in directory!",
                            "Could not open file for saving!",
                            "Could not access drive",
                            "No space left on drive!",
                            "Could not write quote file!"};
  for (int code : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(code);
    errors.clear();
    console.push(bios::kEnter);
    save_error(code);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].heading, error_heading(code));
    EXPECT_EQ(errors[0].line, code <= 5 ? error_line(messages[code]) : padded(""));
    EXPECT_EQ(errors[0].attributes, 0x0404);
  }
  EXPECT_EQ(region(16, 8, 6, 64), tally_box);
}

// Nothing on disk changes until the file is complete: while the description is typed the old file
// is as it was, and there is at most a hidden temporary file beside it.
TEST_P(SaveDiskTest, NothingChangesWhileTheDescriptionIsTyped) {
  write_file("KORVANEX.005", kOldFile);
  std::strcpy(quote_name, "KORVANEX.005");
  set_line(0, "ab");
  auto before = disk();
  std::vector<std::map<std::string, std::string>> seen;
  console.on_key_wait = [&](const pc::ScreenMemory&) { seen.push_back(disk()); };
  ASSERT_EQ(save("new"), 0);
  ASSERT_EQ(seen.size(), 4u);
  for (auto d : seen) {
    auto hidden =
        std::erase_if(d, [](const auto& e) { return e.first.starts_with(".korvanex-save-"); });
    EXPECT_EQ(hidden, GetParam() ? 0u : 1u);
    EXPECT_EQ(d, before);
  }
  EXPECT_EQ(read_file("KORVANEX.005"), quote_file("new", {"ab"}));
}

// The program ended while the description is typed (here: the key script runs out, which unwinds
// like every ending the program catches): the old file is untouched and no temporary file stays.
TEST_P(SaveDiskTest, EndedWhileTypingLeavesTheOldFile) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "a quote with a file" : "a new quote");
    start_quote(loaded);
    auto before = disk();
    console.push_text("half");
    EXPECT_THROW(save_quote(), console::ScriptExhausted);
    EXPECT_EQ(disk(), before);
  }
}

}  // namespace
