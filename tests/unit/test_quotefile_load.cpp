// Loading quote files: the results, the fixed layout and its line-feed rule, names, and the /Q
// option of the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "quotefile_fixture.h"

namespace {

using namespace quotefile_test;
namespace fs = std::filesystem;

const std::string kEof(1, static_cast<char>(kEndOfDesc));

class LoadTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    set_desc("before");
    std::memcpy(&quote[7][1], "spare", 5);
  }

  static void set_desc(const std::string& text) {
    std::memset(desc, 0, sizeof desc);
    std::memcpy(desc, text.data(), text.size());
  }

  // Loads `name` as main does with a name typed on the command line.
  static int load(const std::string& typed) {
    std::string upper = typed;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    set_typed_quote_name(typed.c_str());
    std::strcpy(quote_name, upper.c_str());
    return load_quote();
  }

  ScratchDir dir;
};

struct ResultCase {
  const char* what;
  std::optional<std::string> file;  // the bytes of QUOTE.TXT; nothing: no such file
  const char* name;                 // quote_name
  int want;
  std::string want_desc;  // desc afterwards, up to its terminator
};

std::ostream& operator<<(std::ostream& os, const ResultCase& c) { return os << c.what; }

class LoadResultTest : public LoadTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LoadResultTest, ResultAndWhatChanged) {
  const ResultCase& c = GetParam();
  if (c.file) write_file("QUOTE.TXT", *c.file);
  std::string rows_before(&quote[0][0], sizeof quote);
  set_typed_quote_name(c.name);
  std::strcpy(quote_name, c.name);
  ASSERT_EQ(load_quote(), c.want);
  EXPECT_EQ(std::string(desc), c.want_desc);
  if (c.want != kLoaded) {
    EXPECT_EQ(std::string(&quote[0][0], sizeof quote), rows_before);
  }
  EXPECT_EQ(row_text(7), std::string(" spare") + std::string(63, ' ')) << "row 7 is never read";
}

const std::string kValid = quote_file("A short one", {"xli uymgo", "fvsar jsb"});
const std::string kPadded = "A short one" + std::string(47, ' ');

INSTANTIATE_TEST_SUITE_P(
    Files, LoadResultTest,
    ::testing::Values(
        ResultCase{"a saved file", kValid, "QUOTE.TXT", kLoaded, kPadded},
        ResultCase{"only through row 6", kValid.substr(0, 542), "QUOTE.TXT", kLoaded, kPadded},
        ResultCase{"a first line shorter than 58 bytes", "short\n" + kEof + " row zero\n",
                   "QUOTE.TXT", kLoaded, "short\n"},
        ResultCase{"the blank name", kValid, "           ", kNoName, "before"},
        ResultCase{"no such file", std::nullopt, "QUOTE.TXT", kCannotOpen, "before"},
        ResultCase{"an empty name", std::nullopt, "", kCannotOpen, "before"},
        ResultCase{"an empty file", "", "QUOTE.TXT", kNotAQuoteFile, "before"},
        ResultCase{"58 bytes, no mark", kValid.substr(0, 58), "QUOTE.TXT", kNotAQuoteFile, kPadded},
        ResultCase{"another byte at offset 58", std::string(58, 'd') + "\n" + kValid.substr(59),
                   "QUOTE.TXT", kNotAQuoteFile, std::string(58, 'd')},
        ResultCase{"a short first line without the mark after it", "text\nmore", "QUOTE.TXT",
                   kNotAQuoteFile, "text\n"},
        ResultCase{"a text file", "Dear diary,\nI solved one today.\n", "QUOTE.TXT", kNotAQuoteFile,
                   "Dear diary,\n"}));

TEST_F(LoadTest, SavedFileLoadsBackByteForByte) {
  open_quote_screens();
  const std::string lines[] = {"xli uymgo fvsar jsb", "", "~!@#$%^&*()_+{}|:\"<>? `-=[]\\;',./",
                               "\x80\xA5\xE1\xFE",    "", "",
                               std::string(64, 'z')};
  for (int r = 0; r < kQuoteLines; ++r) std::memcpy(&quote[r][1], lines[r].data(), lines[r].size());
  console.push_text("Famous last words");
  console.push(bios::kEnter);
  ASSERT_EQ(save_quote(), 0);
  char saved_quote[kQuoteRows][kRowSize];
  std::memcpy(saved_quote, quote, sizeof quote);
  std::string saved_desc(desc, kDescLength + 1);

  clear_quote_rows();
  set_desc("something else");
  ASSERT_EQ(load("KORVANEX.001"), kLoaded);
  EXPECT_EQ(std::string(desc, kDescLength + 1), saved_desc);
  for (int r = 0; r < kQuoteLines; ++r)
    EXPECT_EQ(std::string(quote[r], kRowSize), std::string(saved_quote[r], kRowSize))
        << "row " << r;
}

// A capital in a file is a cipher letter, as a typed one is: otherwise it would pass for an
// assigned letter, and an undo, F3 or F7 would turn it into another letter.
TEST_F(LoadTest, CapitalsLoadAsCipherLetters) {
  open_quote_screens();
  write_file("QUOTE.TXT", quote_file("Caps", {"Xli Uymgo, 1A!", "QQ"}));
  ASSERT_EQ(load("QUOTE.TXT"), kLoaded);
  EXPECT_EQ(row_text(0).substr(0, 16), " xli uymgo, 1a! ");
  EXPECT_EQ(row_text(1).substr(0, 4), " qq ");
  EXPECT_EQ(std::string(desc, 4), "Caps") << "the description keeps its case";
  len[0] = len[1] = 20;
  EXPECT_EQ(count_abc(), 11);
  EXPECT_EQ(abcs['q' - 'a'], 2);
}

// A file that ends inside row r: that row holds what was there and a terminator after it, the
// rows after it keep what they held.
TEST_F(LoadTest, FileEndingInsideARow) {
  const std::string full =
      quote_file("cut", {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg"});
  for (int r = 0; r < kQuoteLines; ++r) {
    for (std::size_t kept : {std::size_t{1}, std::size_t{3}, kRowLength - 1}) {
      SCOPED_TRACE("row " + std::to_string(r) + ", " + std::to_string(kept) + " bytes");
      clear_quote_rows();
      for (int k = 0; k < kQuoteLines; ++k) quote[k][5] = 'o';  // what each row held before
      write_file("CUT", full.substr(0, kDescLength + 1 + r * kRowLength + kept));
      ASSERT_EQ(load("CUT"), kLoaded);
      for (int k = 0; k < r; ++k)
        EXPECT_EQ(std::string(quote[k], kRowSize),
                  full.substr(kDescLength + 1 + k * kRowLength, kRowLength) + '\0');
      std::string expect = full.substr(kDescLength + 1 + r * kRowLength, kept) + '\0';
      EXPECT_EQ(std::string(quote[r], kept + 1), expect);
      EXPECT_EQ(quote[r][kRowTerminator], '\0');
      for (int k = r + 1; k < kQuoteLines; ++k)
        EXPECT_EQ(row_text(k), "     o" + std::string(63, ' ')) << "row " << k;
    }
  }
}

TEST_F(LoadTest, FileEndingRightAfterTheMark) {
  std::memcpy(&quote[2][1], "kept", 4);
  char before[kQuoteRows][kRowSize];
  std::memcpy(before, quote, sizeof quote);
  write_file("MARK", std::string(58, 'm') + kEof);
  ASSERT_EQ(load("MARK"), kLoaded);
  EXPECT_EQ(desc_text(), std::string(58, 'm'));
  EXPECT_EQ(desc[kDescLength], '\0');
  EXPECT_EQ(std::memcmp(before, quote, sizeof quote), 0);
}

// A line feed ends the description or a row after it; what follows is read from there.
TEST_F(LoadTest, LineFeedEndsAField) {
  std::string row0 = " ab\n";
  std::string file = "d\n" + kEof + row0 + std::string(kRowLength, 'x');
  write_file("LF", file);
  ASSERT_EQ(load("LF"), kLoaded);
  EXPECT_STREQ(desc, "d\n");
  EXPECT_EQ(std::string(quote[0], 5), row0 + '\0');
  EXPECT_EQ(std::string(quote[1], kRowSize), std::string(kRowLength, 'x') + '\0');
  EXPECT_EQ(row_text(2), std::string(kRowLength, ' '));
}

TEST_F(LoadTest, BytesAfterRowSixChangeNothing) {
  const std::string base = quote_file("tail", {"one", "two", "", "", "", "", "seven"});
  write_file("BASE", base.substr(0, 542));
  ASSERT_EQ(load("BASE"), kLoaded);
  std::string want_quote(&quote[0][0], sizeof quote);
  std::string want_desc(desc, sizeof desc);

  std::string megabyte(1 << 20, '\n');
  for (const std::string& tail :
       {base.substr(542), std::string(69, '\0'), std::string("\n\n\x1A\xFF"), megabyte}) {
    SCOPED_TRACE(std::to_string(tail.size()) + " more bytes");
    SetUp();
    write_file("TAIL", base.substr(0, 542) + tail);
    ASSERT_EQ(load("TAIL"), kLoaded);
    EXPECT_EQ(std::string(&quote[0][0], sizeof quote), want_quote);
    EXPECT_EQ(std::string(desc, sizeof desc), want_desc);
  }
}

// Only regular files are read: anything else fails as result 2 without blocking.
TEST_F(LoadTest, NamesThatAreNotReadableFilesFail) {
  fs::create_directory("ADIR");
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  fs::create_symlink("NOWHERE", "DANGLING");
  fs::create_symlink("/dev/zero", "DEVICE");
  for (const char* name : {"ADIR", "FIFO", "DANGLING", "DEVICE", "/dev/null"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load(name), kCannotOpen);
    EXPECT_STREQ(desc, "before");
  }
}

// The permission case runs as an unprivileged user, with a readable file beside it to show that
// the directory itself is open to that user.
TEST_F(LoadTest, UnreadableFileFails) {
  fs::permissions(dir.path(), fs::perms::all);
  write_file("UNREADABLE", quote_file("secret"));
  write_file("READABLE", quote_file("open"));
  fs::permissions("UNREADABLE", fs::perms::owner_write);
  fs::permissions("READABLE",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(run_unprivileged([] { return load("READABLE"); }), kLoaded);
  EXPECT_EQ(run_unprivileged([] { return load("UNREADABLE"); }), kCannotOpen);
}

struct NameCase {
  std::vector<std::string> on_disk;  // each file holds its own name as description
  const char* typed;
  int want;
  const char* loaded;  // the file that was read
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) {
  os << "typed " << c.typed << ", on disk";
  for (auto& n : c.on_disk) os << ' ' << n;
  return os;
}

class LoadNameTest : public LoadTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LoadNameTest, UpperCaseThenAsTypedThenIgnoringCase) {
  fs::create_directory("sub");
  for (const std::string& name : GetParam().on_disk) write_file(name, quote_file(name));
  ASSERT_EQ(load(GetParam().typed), GetParam().want);
  if (GetParam().want == kLoaded) {
    EXPECT_EQ(desc_text(), quote_file(GetParam().loaded).substr(0, kDescLength));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoadNameTest,
    ::testing::Values(
        // The upper-case file only.
        NameCase{{"KORVANEX.005"}, "korvanex.005", kLoaded, "KORVANEX.005"},
        // The file as typed only.
        NameCase{{"korvanex.005"}, "korvanex.005", kLoaded, "korvanex.005"},
        NameCase{{"korvanex.005", "Korvanex.005"}, "Korvanex.005", kLoaded, "Korvanex.005"},
        // Both: the upper-case form comes first, however the name was typed.
        NameCase{{"korvanex.005", "KORVANEX.005"}, "korvanex.005", kLoaded, "KORVANEX.005"},
        NameCase{{"korvanex.005", "KORVANEX.005"}, "Korvanex.005", kLoaded, "KORVANEX.005"},
        // Neither: the single entry that matches ignoring case, in the directory as typed.
        NameCase{{"korvanex.005"}, "KORVANEX.005", kLoaded, "korvanex.005"},
        NameCase{{"Korvanex.005"}, "kORVANEX.005", kLoaded, "Korvanex.005"},
        NameCase{{"sub/quote.q"}, "sub/Quote.Q", kLoaded, "sub/quote.q"},
        // Two other spellings: neither is guessed.
        NameCase{{"korvanex.005", "Korvanex.005"}, "KORVANEX.005", kCannotOpen, ""},
        NameCase{{"korvanex.005", "Korvanex.005"}, "kORVANEX.005", kCannotOpen, ""},
        // None.
        NameCase{{"other.005"}, "korvanex.005", kCannotOpen, ""}));

// --- The /Q option of the command line -------------------------------------------------------

class QuoteOptionTest : public LoadTest {
 protected:
  // Runs the program to its first key wait and ends it with Esc; the quote rows and lengths are
  // recorded there, before the end of the pass clears them.
  int run_to_first_screen(std::vector<std::string> args) {
    first_rows.clear();
    console.on_key_wait = [this](const pc::ScreenMemory&) {
      if (!first_rows.empty()) return;
      for (int r = 0; r < kQuoteRows; ++r) first_rows.push_back(row_text(r));
      std::copy(std::begin(len), std::end(len), first_len);
    };
    console.push(bios::kEsc);
    return run_program(std::move(args));
  }
  std::vector<std::string> first_rows;
  int first_len[kQuoteRows] = {};
};

struct OptionCase {
  std::vector<std::string> args;
  const char* file;  // a valid quote file of this name is present
  bool loads;
  const char* reason = "";  // the line on standard error when it does not load
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c) {
  for (auto& a : c.args) os << a << ' ';
  return os << "with file " << c.file;
}

class QuoteOptionCaseTest : public QuoteOptionTest,
                            public ::testing::WithParamInterface<OptionCase> {};

TEST_P(QuoteOptionCaseTest, LoadsOrEndsWithStatusOne) {
  const OptionCase& c = GetParam();
  write_file(c.file, quote_file("d", {"loaded text"}));
  int status = run_to_first_screen(c.args);
  if (c.loads) {
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(first_rows.empty());
    EXPECT_EQ(first_rows[0].substr(0, 12), " loaded text");
    EXPECT_EQ(first_len[0], 11);
    EXPECT_EQ(console.stdout_text(), "");
    EXPECT_EQ(console.stderr_text(), "");
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.stdout_text(), "\nError loading quote!\n\n");
    EXPECT_EQ(console.stderr_text(), std::string("korvanex: ") + c.reason + "\n");
    EXPECT_FALSE(console.started()) << "the video mode must not have been set";
    EXPECT_EQ(console.plain_clears(), 1);
    EXPECT_TRUE(first_rows.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, QuoteOptionCaseTest,
    ::testing::Values(
        OptionCase{{"/Q=QUOTE.1"}, "QUOTE.1", true}, OptionCase{{"/q=quote.1"}, "QUOTE.1", true},
        OptionCase{{"-Q=QUOTE.1"}, "QUOTE.1", true}, OptionCase{{"XQ=QUOTE.1"}, "QUOTE.1", true},
        OptionCase{{"/QUIET"}, "IET", true},
        OptionCase{{"/m", "/Q=ABCDEFGH.IJK"}, "ABCDEFGH.IJK", true},  // 12
        OptionCase{{"/Q=NOPE"}, "QUOTE.1", false, "NOPE: No such file or directory"},
        OptionCase{{"/q=nope"}, "QUOTE.1", false, "nope: No such file or directory"},
        OptionCase{{"/Q"}, "QUOTE.1", false, "/Q names no quote file"},
        OptionCase{{"/Q="}, "QUOTE.1", false, "/Q= names no quote file"},
        // 13 characters are refused, not cut to the 12 that name a file.
        OptionCase{{"/Q=ABCDEFGH.IJKL"},
                   "ABCDEFGH.IJK",
                   false,
                   "ABCDEFGH.IJKL: name longer than 12 characters"},
        OptionCase{
            {"/Q=QUOTE.1", "/Q=NOPE"}, "QUOTE.1", false, "NOPE: No such file or directory"}));

// Standard error tells which check refused the file.
TEST_F(QuoteOptionTest, DamagedFileEndsWithStatusOneAndTheCheckThatFailed) {
  struct Case {
    std::string bytes;
    const char* reason;
  };
  for (const Case& c : {
           Case{"", "BAD: not a quote file: it is empty"},
           Case{
               "too short to hold the mark",
               "BAD: not a quote file: it ends after 26 bytes, before the end-of-description mark"},
           Case{std::string(58, 'd') + "x" + std::string(552, ' '),
                "BAD: not a quote file: byte 58 is 0x78, not the end-of-description mark 0x1A"},
           Case{"line\nafter",
                "BAD: not a quote file: byte 5 is 0x61, not the end-of-description "
                "mark 0x1A"},
       }) {
    SCOPED_TRACE(c.reason);
    reset_program_state();
    console = console::HeadlessConsole();
    pc::attach(console);
    write_file("BAD", c.bytes);
    EXPECT_EQ(run_to_first_screen({"/Q=BAD"}), 1);
    EXPECT_EQ(console.stdout_text(), "\nError loading quote!\n\n");
    EXPECT_EQ(console.stderr_text(), std::string("korvanex: ") + c.reason + "\n");
    EXPECT_FALSE(console.started());
  }
  std::filesystem::remove("BAD");
  std::filesystem::create_directory("BAD");
  console = console::HeadlessConsole();
  pc::attach(console);
  EXPECT_EQ(run_to_first_screen({"/Q=BAD"}), 1);
  EXPECT_EQ(console.stderr_text(), "korvanex: BAD: Is a directory\n");
}

// Both files load in turn; after each load the lengths are recomputed, and a row blank in the
// second file keeps the length it had from the first.
TEST_F(QuoteOptionTest, TwoOptionsLoadBothInTurn) {
  write_file("FIRST", quote_file("first", {"a long first line", "second line of the first"}));
  write_file("SECOND", quote_file("second", {"short", "", "third"}));
  ASSERT_EQ(run_to_first_screen({"/Q=FIRST", "/Q=SECOND"}), 0);
  ASSERT_EQ(first_rows.size(), 8u);
  EXPECT_EQ(first_rows[0].substr(0, 7), " short ");
  EXPECT_EQ(first_rows[1], std::string(kRowLength, ' '));
  EXPECT_EQ(first_len[0], 5);
  EXPECT_EQ(first_len[1], 24) << "from the first file";
  EXPECT_EQ(first_len[2], 5);
  EXPECT_EQ(first_len[3], 0);
  EXPECT_EQ(quote_name, std::string(kBlankQuoteName)) << "reset at the end of the pass";
}

// Only positions 68 down to 1 are examined: the margin does not count.
TEST_F(QuoteOptionTest, MarginAloneGivesLengthZero) {
  std::string file = quote_file("m");
  file[kDescLength + 1] = 'x';                    // row 0, position 0
  file[kDescLength + 1 + kRowLength + 68] = 'y';  // row 1, position 68
  write_file("MARGIN", file);
  ASSERT_EQ(run_to_first_screen({"/Q=MARGIN"}), 0);
  EXPECT_EQ(first_len[0], 0);
  EXPECT_EQ(first_len[1], 68);
}

}  // namespace
