// Saving a quote: the file written, the numbered names, the windows, and every failure leaving
// what is on disk as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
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

// A quote loaded from another folder is saved through that folder, held since the load: swapped
// for a link after the load, or while the description is typed, it is not written through, and
// nothing lands in the folder the link names.
TEST_P(SaveDiskTest, QuotesFolderSwappedForALinkIsNotWrittenThrough) {
  for (bool while_typing : {false, true}) {
    SCOPED_TRACE(while_typing ? "while the description is typed" : "after the load");
    fresh_machine();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    fs::create_directory("SUB");
    fs::create_directory("elsewhere");
    write_file("SUB/A", kOldFile);
    write_file("elsewhere/A", "theirs");
    console.on_key_wait = [&](const pc::ScreenMemory& s) {
      note(s);
      if (fs::exists("moved") || (while_typing && fields.empty())) return;
      fs::rename("SUB", "moved");
      fs::create_directory_symlink("elsewhere", "SUB");
    };
    console.push({bios::kHome, bios::kF7, bios::kEnd});
    console.push_text(" again");
    console.push({bios::kEnter, bios::kEsc});
    ASSERT_EQ(run_program({"/Q=SUB/A"}), 0);
    EXPECT_EQ(read_file("moved/A"), quote_file("the old one again", {"qeb lia ujk"}));
    EXPECT_EQ(read_file("elsewhere/A"), "theirs");
    EXPECT_EQ(temp_files("elsewhere"), std::vector<std::string>{});
    EXPECT_EQ(temp_files("moved"), std::vector<std::string>{});
    EXPECT_EQ(confirmations, std::vector<std::string>{confirmation("SUB/A")});
  }
}

// Rows are written as the buffer holds them, byte 0 included, and load back byte for byte. A line
// feed, which would end its field early on loading, is the one byte written as a space.
TEST_F(SaveTest, RowsAreWrittenAsHeldButForLineFeeds) {
  // Written elsewhere: the fields end early at line feeds and the file stops inside row 1, which
  // leaves a terminator in rows 0 and 1.
  write_file("ELSEWHERE", "short\n" + std::string(1, '\x1A') + " ab\n" + std::string(10, 'c'));
  std::strcpy(quote_name, "ELSEWHERE");
  ASSERT_EQ(load_quote(), kLoaded);
  const std::string odd("x\0y\x01\x1A\xDB\xFF", 7);  // bytes no one types
  set_line(2, odd);
  ASSERT_EQ(save(""), 0);

  std::string want = quote_file("short", {"ab", std::string(9, 'c'), odd});
  const std::size_t rows = kDescLength + 1;
  want[rows + 4] = '\0';                // row 0: " ab", the line feed, the terminator
  want[rows + kRowLength] = 'c';        // row 1: ten c from its margin on,
  want[rows + kRowLength + 10] = '\0';  // then the terminator
  ASSERT_EQ(read_file("ELSEWHERE"), want);

  clear_quote_rows();
  ASSERT_EQ(load_quote(), kLoaded);
  for (int r = 0; r < kQuoteLines; ++r)
    EXPECT_EQ(row_text(r), want.substr(rows + r * kRowLength, kRowLength)) << "row " << r;
}

// The confirmation stays for as long as a PC's beep held the machine, nine ticks: about half a
// second. A key typed meanwhile neither shortens it nor is lost: it acts once the window is closed.
TEST_F(SaveTest, ConfirmationIsHeldAndKeysTypedMeanwhileActAfterwards) {
  set_line(0, "ab");
  count_abc();
  console.push(bios::kF7);
  console.push_text("held");
  console.push(bios::kEnter);
  console.push_text("x");  // typed while SAVED! shows: X for the cipher letter a under the cursor
  console.push(bios::kEsc);
  std::optional<pc::Nanos> shown_at;
  std::size_t keys_left_then = 0;
  struct Wait {
    pc::Nanos at;
    std::string tally;
    char a_shown;
  };
  std::vector<Wait> waits;
  console.on_frame = [&](const pc::ScreenMemory& s) {
    if (text(s, kConfirmRow, kInteriorCol, kInteriorWidth).starts_with(" SAVED!")) {
      shown_at = console.now();
      keys_left_then = console.keys_left();
    }
  };
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (shown_at) waits.push_back({console.now(), region(16, 8, 6, 64), abc[0]});
  };
  ASSERT_EQ(solve_quote(), kStageEnd);

  ASSERT_TRUE(shown_at);
  EXPECT_EQ(keys_left_then, 2u) << "x and Esc were still to come";
  ASSERT_EQ(waits.size(), 1u) << "x was read without a wait: it had been typed meanwhile";
  EXPECT_GE(pc::ticks_at(waits[0].at) - pc::ticks_at(*shown_at), 9u);
  std::string tally_with_x = tally_box;
  tally_with_x[tally_box.find('\n') + 8] = 'X';  // the assignment column of a
  EXPECT_EQ(waits[0].tally, tally_with_x) << "the window has closed, then x acted";
  EXPECT_EQ(waits[0].a_shown, 'X');
  EXPECT_EQ(read_file("KORVANEX.001"), quote_file("held", {"ab"}));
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
  EXPECT_STREQ(quote_name, kBlankQuoteName) << "the number was only chosen";
  EXPECT_EQ(desc_text(), std::string(kDescLength, ' '));

  // Meanwhile another file takes the number: the next F7 chooses afresh and leaves it be.
  write_file("KORVANEX.001", "someone else's");
  errors.clear();
  ASSERT_EQ(save("mine"), 0);
  EXPECT_EQ(disk(),
            (std::map<std::string, std::string>{{"KORVANEX.001", "someone else's"},
                                                {"KORVANEX.002", quote_file("mine", {"ab"})}}));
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

// Without write permission for its owner a quote file is write-protected for everyone: root,
// whom the system lets write anything, is refused too. For a symbolic link the file it points at
// counts. (Root only: for other users the case above holds already.)
TEST_P(SaveDiskTest, WriteProtectedFileIsRefusedEvenForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as root";
  struct Case {
    const char* what;
    fs::perms perms;
    bool linked;
  };
  const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const Case& c : {Case{"0444", r, false}, Case{"0444 behind a link", r, true},
                        Case{"0464, writable by its group", r | fs::perms::group_write, false}}) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    errors.clear();
    fields.clear();
    const char* file = c.linked ? "real.q" : "KORVANEX.005";
    write_file(file, kOldFile);
    fs::permissions(file, c.perms);
    if (c.linked) fs::create_symlink("real.q", "KORVANEX.005");
    std::strcpy(quote_name, "KORVANEX.005");
    set_line(0, "ab");
    auto before = disk();
    console.push(bios::kEnter);
    ASSERT_EQ(save_quote(), 2);
    expect_error_shown(2, "Could not open file for saving!");
    EXPECT_EQ(disk(), before);
    EXPECT_EQ(fs::status(file).permissions(), c.perms);
  }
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

// A console that keeps files in a store of its own (the page's IndexedDB) is asked before a file
// is put in place: a refusal there is the write error with nothing changed, and a new name it
// already holds (another tab's save) sends the save on to the next number.
TEST_P(SaveDiskTest, TheConsolesStoreRefusingIsErrorFiveAndTakenNamesAreSkipped) {
  set_line(0, "ab");
  start_quote(true);
  auto before = disk();
  std::vector<std::string> asked;
  console.store = [&](const std::string&, const std::string& path, bool replace) {
    asked.push_back(fs::path(path).filename().string() + (replace ? " replaced" : " new"));
    return pc::FileStore::kFailed;
  };
  console.push_text("lost");
  console.push({bios::kEnter, bios::kEnter});
  ASSERT_EQ(save_quote(), 5);
  EXPECT_EQ(asked, std::vector<std::string>{"KORVANEX.005 replaced"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, error_line("Could not write quote file!"));
  EXPECT_TRUE(confirmations.empty());
  EXPECT_EQ(disk(), before);

  errors.clear();
  start_quote(false);
  asked.clear();
  console.store = [&](const std::string&, const std::string& path, bool replace) {
    const std::string name = fs::path(path).filename().string();
    asked.push_back(name + (replace ? " replaced" : " new"));
    return name == "KORVANEX.001" ? pc::FileStore::kNameTaken : pc::FileStore::kStored;
  };
  ASSERT_EQ(save("kept"), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"KORVANEX.001 new", "KORVANEX.002 new"}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(confirmations, std::vector<std::string>{confirmation("KORVANEX.002")});
  before["KORVANEX.002"] = quote_file("kept", {"ab"});
  EXPECT_EQ(disk(), before);
}

TEST_F(SaveTest, ErrorWindowForEachCode) {
  const char* messages[] = {nullptr,
                            "Too many quotes in directory!",
                            "Could not open file for saving!",
                            "Could not access drive",
                            "No space left on drive!",
                            "Could not write quote file!",
                            "Quote file written, but it may not survive a power loss!"};
  for (int code : {1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(code);
    errors.clear();
    console.push(bios::kEnter);
    save_error(code);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].heading, error_heading(code));
    EXPECT_EQ(errors[0].line, code <= 6 ? error_line(messages[code]) : padded(""));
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
  int unheld = 0;  // hidden files that another save could have taken for leftovers
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    seen.push_back(disk());
    for (const std::string& name : temp_files(dir.path())) {
      int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) ++unheld;
      close(fd);
    }
  };
  ASSERT_EQ(save("new"), 0);
  EXPECT_EQ(unheld, 0) << "the save holds its temporary file";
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

// --- Leftovers of saves that were killed ----------------------------------------------------

// Sets the modification time of `name` (a link itself, not its target) `seconds` back.
void age(const char* name, int seconds) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

// A save removes the hidden temporary files that killed saves left in its directory: those of its
// own pattern and user, older than a minute and held by no save. Nothing else is touched.
TEST_P(SaveDiskTest, LeftoversOfKilledSavesAreRemovedByTheNextSave) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "a quote with a file" : "a new quote");
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    start_quote(loaded);
    const char* stale[] = {".korvanex-save-Ab12Cd", ".korvanex-save-zzzzzz"};
    for (const char* name : stale) {
      write_file(name, "killed");
      age(name, 120);
    }
    struct Kept {
      const char* name;
      int age;
    };
    std::vector<Kept> kept = {{".korvanex-save-Young1", 30},    // another save may still own it
                              {".korvanex-save-Ab12C", 120},    // not the pattern: five characters,
                              {".korvanex-save-Ab12Cde", 120},  // seven,
                              {".korvanex-save-Ab_2Cd", 120},   // not a letter or digit,
                              {".korvanex-savE-Ab12Cd", 120},   // another case
                              {".hidden", 120},
                              {"KORVANEX.007", 120}};
    for (const Kept& k : kept) {
      write_file(k.name, "not ours to remove");
      age(k.name, k.age);
    }
    fs::create_directory(".korvanex-save-Dir123");
    age(".korvanex-save-Dir123", 120);
    fs::create_symlink("KORVANEX.007", ".korvanex-save-Link12");
    age(".korvanex-save-Link12", 120);
    // Old, but held by a save that is still asking for its description.
    write_file(".korvanex-save-Held12", "in use");
    age(".korvanex-save-Held12", 120);
    int held = open(".korvanex-save-Held12", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    if (geteuid() == 0) {  // one of another user's
      write_file(".korvanex-save-Other1", "theirs");
      ASSERT_EQ(chown(".korvanex-save-Other1", 65534, 65534), 0);
      age(".korvanex-save-Other1", 120);
    }
    auto before = disk();
    for (const char* name : stale) before.erase(name);

    set_line(0, "ab");
    ASSERT_EQ(save("x"), 0);
    close(held);
    auto after = disk();
    after.erase(loaded ? "KORVANEX.005" : "KORVANEX.001");
    before.erase("KORVANEX.005");
    EXPECT_EQ(after, before);
  }
  for (const std::string& name : temp_files(dir.path())) fs::remove_all(name);
}

// A signal can come while a hidden name is being claimed. What it removes is only ever a file
// that is ours: never the file of another process whose name was taken, nor a name not yet ours.
TEST_F(SaveTest, SignalRemovesOnlyAHiddenNameThatIsOurs) {
  write_file(".korvanex-save-TAKEN", "another process's");
  const std::vector<std::string> names = {".korvanex-save-TAKEN", ".korvanex-save-OURS"};
  std::size_t next = 0;
  auto claimed = claim_hidden_name([&] { return names[next++]; },
                                   [&](const std::string& name) {
                                     remove_pending_temp_file();  // the signal, meanwhile
                                     if (fs::exists(name)) {
                                       errno = EEXIST;
                                       return false;
                                     }
                                     write_file(name, "ours");
                                     return true;
                                   });
  ASSERT_EQ(claimed, names[1]);
  EXPECT_EQ(read_file(names[0]), "another process's");
  remove_pending_temp_file();  // a signal once the name is ours
  EXPECT_FALSE(fs::exists(names[1]));
  fs::remove(names[0]);
}

// --- File systems that answer unusually ------------------------------------------------------

// Calls that fail as some file systems make them; plain function pointers, so the switches are
// globals.
bool g_no_tmpfile = false, g_no_noreplace = false, g_no_locks = false, g_dir_sync_fails = false;

int odd_openat(int dir, const char* path, int flags, mode_t mode) {
  if (g_no_tmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return openat(dir, path, flags, mode);
}
int odd_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (g_no_noreplace) {
    errno = EINVAL;
    return -1;
  }
  return renameat2(from_dir, from, to_dir, to, flags);
}
int odd_fsync(int fd) {
  struct stat st {};
  if (g_dir_sync_fails && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}
int odd_flock(int fd, int operation) {
  if (g_no_locks) {
    errno = ENOLCK;
    return -1;
  }
  return flock(fd, operation);
}

class OddFileSystemTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    save_calls() = {odd_openat, odd_renameat2, linkat, odd_fsync, odd_flock};
  }
  void TearDown() override {
    SaveTest::TearDown();
    g_no_tmpfile = g_no_noreplace = g_no_locks = g_dir_sync_fails = false;
    reset_save_calls();
  }
};

// Neither unnamed files nor a rename that refuses a taken name: a link claims the new name, and
// still refuses one taken while the description was typed.
TEST_F(OddFileSystemTest, NewNameByLinkWhereRenameCannotRefuse) {
  g_no_tmpfile = g_no_noreplace = true;
  set_line(0, "ab");
  ASSERT_EQ(save("first"), 0);
  std::strcpy(quote_name, kBlankQuoteName);
  fields.clear();
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    note(s);
    if (fields.size() == 1) write_file("KORVANEX.002", "someone else's");
  };
  ASSERT_EQ(save("second"), 0);
  EXPECT_EQ(disk(),
            (std::map<std::string, std::string>{{"KORVANEX.001", quote_file("first", {"ab"})},
                                                {"KORVANEX.002", "someone else's"},
                                                {"KORVANEX.003", quote_file("second", {"ab"})}}));
  EXPECT_TRUE(errors.empty());
}

// The rename succeeded and only the folder's sync failed: the file is complete under its name, so
// the quote keeps it and the window says so; a new quote's number is not given back, and the next
// F7 replaces that file rather than making another.
TEST_F(OddFileSystemTest, DirectorySyncFailureKeepsTheWrittenFile) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "a quote with a file" : "a new quote");
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    errors.clear();
    confirmations.clear();
    const char* name = loaded ? "KORVANEX.005" : "KORVANEX.001";
    if (loaded) write_file(name, kOldFile);
    std::strcpy(quote_name, loaded ? name : kBlankQuoteName);
    std::strcpy(desc, "the old one");  // as loading the old file leaves it
    clear_quote_rows();
    set_line(0, "ab");
    g_dir_sync_fails = true;
    console.push_text("x");
    console.push({bios::kEnter, bios::kEnter});  // the field, then the error window
    EXPECT_EQ(save_quote(), 6);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].heading, error_heading(6));
    EXPECT_EQ(errors[0].line,
              error_line("Quote file written, but it may not survive a power loss!"));
    EXPECT_TRUE(confirmations.empty()) << "no SAVED! for a file that may not survive";
    EXPECT_STREQ(quote_name, name);
    const std::string written = read_file(name);
    EXPECT_EQ(written, quote_file(loaded ? "xhe old one" : "x", {"ab"}));

    g_dir_sync_fails = false;
    set_line(1, "cd");
    ASSERT_EQ(save(""), 0);
    EXPECT_EQ(confirmations, std::vector<std::string>{confirmation(name)});
    EXPECT_EQ(disk(), (std::map<std::string, std::string>{
                          {name, quote_file(written.substr(0, kDescLength), {"ab", "cd"})}}));
  }
}

// Without locks a save goes ahead unheld, and the cleanup removes no leftover it cannot lock.
TEST_F(OddFileSystemTest, WithoutLocksNoLeftoverIsRemoved) {
  g_no_locks = true;
  write_file(kPlantedTemp, "perhaps another save's");
  age(kPlantedTemp, 120);
  set_line(0, "ab");
  ASSERT_EQ(save("x"), 0);
  EXPECT_EQ(read_file(kPlantedTemp), "perhaps another save's");
  EXPECT_EQ(read_file("KORVANEX.001"), quote_file("x", {"ab"}));
  fs::remove(kPlantedTemp);
}

}  // namespace
