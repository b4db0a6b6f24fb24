// Quotations for made puzzles: which fortune entries qualify and how they wrap, the files of a
// collection, reading entries, and the pick of a new puzzle and of the day's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "puzzlemaker/puzzlemaker.h"
#include "puzzlemaker_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pm = puzzlemaker;
using namespace puzzlemaker_test;
using pm::Refusal;

// Drops the scratch folder from each path but keeps the order, so the comparisons below also check
// how the files are sorted.
std::vector<std::string> names(const std::vector<fs::path>& files) {
  std::vector<std::string> out;
  for (const fs::path& f : files) out.push_back(f.filename().string());
  return out;
}

TEST(PuzzleQuotes, EachEntryIsTakenOrRefusedForItsReason) {
  struct Case {
    const char* name;
    std::string entry;
    pm::Kind kind;
    // Empty when the entry must be taken.
    std::optional<Refusal> refusal;
  };
  // Four words of ten letters sit exactly on the lower limit. The case with thirty-nine shows that
  // the attribution's X is not counted, or it would reach forty as well.
  const std::string forty = "abcdefghij abcdefghij abcdefghij abcdefghij\n-- X\n";
  const std::string nbsp_in_name =
      "Ten years of rejection slips is nature's way of telling you.\n-- R.\u00A0Geis\n";
  // Six rows of one long word each: 361 letters with the attribution's, 73 groups of five.
  const std::string patristocrat_too_long = [] {
    // Two words of 60 cannot share a row of 64, so they take six rows and the attribution a
    // seventh. In groups, ten fit on a row (50 letters and 9 spaces, where an eleventh would need
    // 65), so 73 groups need eight rows.
    std::string s;
    for (int i = 0; i < 6; ++i) s += std::string(60, 'p') + " ";
    return s + "\n-- Y\n";
  }();
  const Case cases[] = {
      {"multi-line attribution", kTwain, pm::Kind::kAristocrat, {}},
      {"look-alikes", kEliot, pm::Kind::kAristocrat, {}},
      {"exactly forty letters", forty, pm::Kind::kAristocrat, {}},
      {"no-break space in the attribution", nbsp_in_name, pm::Kind::kAristocrat, {}},
      {"backspaces", kBackspaced, pm::Kind::kAristocrat, Refusal::kNotText},
      {"a letter of another script",
       "Caf\u00E9 society never sleeps, nor does it ever stop talking.\n-- X\n",
       pm::Kind::kAristocrat, Refusal::kNotText},
      {"not UTF-8", "Caf\xE9 society never sleeps, nor does it ever stop talking.\n-- X\n",
       pm::Kind::kAristocrat, Refusal::kNotText},
      {"no attribution", kUnsigned, pm::Kind::kAristocrat, Refusal::kNoAttribution},
      {"three dashes are a rule",
       "Fools rush in and get the best seats in the house, always.\n--- X\n", pm::Kind::kAristocrat,
       Refusal::kNoAttribution},
      {"a line after the attribution", kGeis + "[and that is that]\n", pm::Kind::kAristocrat,
       Refusal::kNoAttribution},
      {"thirty-nine letters", "abcdefghij abcdefghij abcdefghij abcdefghi\n-- X\n",
       pm::Kind::kAristocrat, Refusal::kTooFewLetters},
      {"too few letters", kBrief, pm::Kind::kAristocrat, Refusal::kTooFewLetters},
      {"eight rows", kLong, pm::Kind::kAristocrat, Refusal::kTooLong},
      {"a word wider than a row", std::string(65, 'w') + "\n-- X\n", pm::Kind::kAristocrat,
       Refusal::kTooLong},
      {"fits as words, not as groups", patristocrat_too_long, pm::Kind::kAristocrat, {}},
      {"groups past the window", patristocrat_too_long, pm::Kind::kPatristocrat, Refusal::kTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto taken = pm::to_quotation(c.entry, c.kind);
    if (c.refusal) {
      ASSERT_TRUE(std::holds_alternative<Refusal>(taken));
      // The reason is compared too, so an entry refused by the wrong check still fails.
      EXPECT_EQ(std::get<Refusal>(taken), *c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<pm::Quotation>(taken));
    const pm::Quotation& q = std::get<pm::Quotation>(taken);
    EXPECT_LE(q.rows.size(), std::size_t{pm::kQuoteRows});
    for (const std::string& row : q.rows)
      EXPECT_LE(row.size(), std::size_t{pm::kQuoteWidth}) << row;
    // The attribution is found through its row index and starts with two dashes and one space,
    // however the entry spaced it.
    EXPECT_EQ(q.rows[static_cast<std::size_t>(q.attribution_row)].substr(0, 3), "-- ");
  }
}

TEST(PuzzleQuotes, RowsWrapAtWordBreaksWithTheAttributionOnItsOwn) {
  struct Case {
    std::string entry;
    std::vector<std::string> rows;
  };
  // In the last case 31 + 1 + 32 fills a row of 64. Adding " c" would make 66, so "c" moves to a
  // row of its own, and the attribution does not join it there although there is room.
  const Case cases[] = {
      {kTwain,
       {"The man who does not read good books has no advantage over the",
        "man who cannot read them.", "-- Mark Twain, \"Pudd'nhead Wilson's Calendar\""}},
      {kEliot,
       {"It's \"never\" too late-to be what you might have been... truly.", "-- George Eliot"}},
      // "--Name" takes its space; a row exactly 64 wide stays one row.
      {std::string(31, 'a') + " " + std::string(32, 'b') + " c\n--Anon\n",
       {std::string(31, 'a') + " " + std::string(32, 'b'), "c", "-- Anon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto taken = pm::to_quotation(c.entry);
    ASSERT_TRUE(std::holds_alternative<pm::Quotation>(taken));
    const pm::Quotation& q = std::get<pm::Quotation>(taken);
    EXPECT_EQ(q.rows, c.rows);
    // The attribution is the last row, so three rows give index 2. The first entry spreads its
    // attribution over several lines and still ends with a single row for it.
    EXPECT_EQ(q.attribution_row, static_cast<int>(c.rows.size()) - 1);
    // As a filtered collection holds it, it comes back the same.
    EXPECT_EQ(std::get<pm::Quotation>(pm::to_quotation(pm::fortune_entry(q))), q);
  }
}

TEST(PuzzleQuotes, AFolderGivesItsFortuneFilesButIndexesHiddenFilesAndOff) {
  const Scratch s;
  // "beta" is written before "alpha", so the order expected below cannot come from the order of
  // creation.
  s.write("fortunes/beta", file_of({kGeis}));
  s.write("fortunes/alpha", file_of({kTwain}));
  s.write("fortunes/beta.dat", "an index");
  s.write("fortunes/.hidden", file_of({kEliot}));
  s.write("fortunes/off/gamma", file_of({kEliot}));
  // An ordinary subfolder is not searched either, so "delta" must not appear.
  s.write("fortunes/sub/delta", file_of({kEliot}));
  // The targets are relative to the folder that holds the links. The first link is left out for
  // its name and the second because it leads into "off". The third is kept, so being a link is no
  // reason for refusal.
  fs::create_symlink("beta", s.path() / "fortunes/beta.u8");
  fs::create_symlink("off/gamma", s.path() / "fortunes/gamma");
  fs::create_symlink("alpha", s.path() / "fortunes/epsilon");
  const fs::path folder = s.path() / "fortunes";

  // Without a folder of the user's own, the second argument is read. When one is given, the second
  // is not needed and may not even exist.
  EXPECT_EQ(names(pm::collection_files(std::nullopt, folder)),
            (std::vector<std::string>{"alpha", "beta", "epsilon"}));
  // The user's folder is read by the same rules, and a file named alone is read whatever it is.
  EXPECT_EQ(names(pm::collection_files(folder, "/nonexistent")),
            (std::vector<std::string>{"alpha", "beta", "epsilon"}));
  // The rule about "off" applies when a folder is listed, not to a file that is named directly.
  EXPECT_EQ(names(pm::collection_files(folder / "off/gamma", folder)),
            (std::vector<std::string>{"gamma"}));
  // A folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(pm::collection_files(std::nullopt, s.path() / "none").empty());
}

TEST(PuzzleQuotes, EntriesAreReadAcrossBlocksLineEndingsAndAMissingLastDelimiter) {
  const Scratch s;
  // Enough entries to cross the reader's blocks many times; CR LF lines, empty entries, and the
  // last entry without its `%`.
  std::string bytes = "%\r\n\n%\n";
  std::vector<std::string> want;
  for (int i = 0; i < 4000; ++i) {
    want.push_back("entry " + std::to_string(i) + " of the file\n\t-- " + std::to_string(i) + "\n");
    // Odd entries end with a CR LF delimiter and even ones with a plain LF, so both forms are met
    // throughout the file.
    bytes += want.back() + (i % 2 ? "%\r\n" : "%\n");
  }
  // The file stops right after "the last", yet the entry is expected with a line feed, like the
  // others.
  want.push_back("the last\n");
  bytes += "the last";
  std::vector<std::string> got;
  // Each entry is copied into a string of its own, as a string_view does not keep the text it
  // points to.
  ASSERT_TRUE(
      pm::for_each_entry(s.write("many", bytes), [&](std::string_view e) { got.emplace_back(e); }));
  EXPECT_EQ(got, want);
  // The return value tells a file that cannot be opened from one that has no entries.
  EXPECT_FALSE(pm::for_each_entry(s.path() / "none", [](std::string_view) {}));
}

TEST(PuzzleQuotes, APickDependsOnTheEntriesAloneAndOnlyOnesThatQualify) {
  const Scratch s;
  // Only one entry of the first file qualifies, and two of the second. The refused ones stand
  // between and around them to show that they do not shift the pick.
  const std::vector<fs::path> raw = {
      s.write("a", file_of({kGeis, kBackspaced, kUnsigned})),
      s.write("b", file_of({kBrief, kTwain, kLong, kEliot})),
  };
  // The same quotations filtered ahead of time into one file, in another order.
  std::string filtered;
  // The entries are written in their normalised form and in a different order, so neither the
  // original layout nor the position can decide the choice.
  for (const std::string& e : {kEliot, kTwain, kGeis})
    filtered += pm::fortune_entry(std::get<pm::Quotation>(pm::to_quotation(e))) + "%\n";
  const std::vector<fs::path> compact = {s.write("compact", filtered)};
  const std::vector<fs::path> reversed = {raw[1], raw[0]};

  std::set<std::vector<std::string>> picked;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    const std::optional<pm::Quotation> q = pm::choose_quotation(raw, seed);
    ASSERT_TRUE(q);
    // A pick by position, such as the seed modulo the number of entries, would follow the order of
    // the files and fail here.
    EXPECT_EQ(pm::choose_quotation(compact, seed), q) << seed;
    EXPECT_EQ(pm::choose_quotation(reversed, seed), q) << seed;
    picked.insert(q->rows);
  }
  // Forty seeds must reach all three quotations, so a pick that always fell on the same one would
  // fail.
  EXPECT_EQ(picked.size(), 3u);  // every one that qualifies, and nothing else
  // A file whose entries are all refused gives no quotation, just as an empty collection does.
  EXPECT_FALSE(pm::choose_quotation({s.write("none", file_of({kBrief, kUnsigned}))}, 1));
  EXPECT_FALSE(pm::choose_quotation({}, 1));
}

TEST(PuzzleQuotes, TheDaysPuzzleIsTheDatesAloneAndChangesWithIt) {
  const Scratch s;
  const std::vector<fs::path> files = {s.write("a", file_of({kGeis, kBrief})),
                                       s.write("b", file_of({kTwain, kEliot}))};
  const pm::Date day{2027, 1, 4};
  const pm::Made made = pm::make_day_puzzle(files, day);
  ASSERT_TRUE(std::holds_alternative<pm::MadePuzzle>(made));
  const pm::MadePuzzle& p = std::get<pm::MadePuzzle>(made);
  EXPECT_EQ(p.day, day);
  EXPECT_EQ(p.kind, pm::Kind::kAristocrat);
  // Again, and from the files listed the other way round, it is the same puzzle.
  EXPECT_EQ(pm::make_day_puzzle(files, day), made);
  // Comparing the whole result covers the key, the rows and the date, not only which quotation was
  // picked.
  EXPECT_EQ(pm::make_day_puzzle({files[1], files[0]}, day), made);
  const pm::MadePuzzle next =
      std::get<pm::MadePuzzle>(pm::make_day_puzzle(files, pm::next_day(day)));
  EXPECT_NE(next.key, p.key);
  // With three quotations to pick from, some days must share one, so this holds for these two
  // dates and entries and is not a general rule. Changing either may make it fail.
  EXPECT_NE(next.answer_rows, p.answer_rows);
  EXPECT_EQ(std::get<pm::MakeError>(pm::make_day_puzzle({}, day)), pm::MakeError::kNoQuotation);
}

TEST(PuzzleQuotes, DatesParseOnlyAsCalendarDays) {
  EXPECT_EQ(pm::parse_date("2027-01-04"), (pm::Date{2027, 1, 4}));
  EXPECT_EQ(pm::parse_date("2028-02-29"), (pm::Date{2028, 2, 29}));
  // 2027 is no leap year, and 1900 is none either because it is divisible by 100 but not by 400.
  // The rest have a month or day out of range, a missing digit, extra text, other separators, the
  // year zero or nothing at all.
  for (const char* bad : {"2027-02-29", "1900-02-29", "2027-13-01", "2027-04-31", "2027-1-04",
                          "2027-01-04x", "27-01-04", "2027/01/04", "0000-01-01", ""})
    EXPECT_FALSE(pm::parse_date(bad)) << bad;
  struct Step {
    pm::Date from, to;
  };
  // The steps cover a plain day, the end of a month, the end of February in a common year and in a
  // leap year, and the end of the year.
  for (const Step& s : {Step{{2027, 1, 4}, {2027, 1, 5}}, Step{{2027, 1, 31}, {2027, 2, 1}},
                        Step{{2027, 2, 28}, {2027, 3, 1}}, Step{{2028, 2, 28}, {2028, 2, 29}},
                        Step{{2027, 12, 31}, {2028, 1, 1}}}) {
    EXPECT_EQ(pm::next_day(s.from), s.to) << pm::date_text(s.from);
  }
  // Month and day are padded to two digits. The day's seed is the hash of this same form, so a
  // change to it would change the puzzle of every day.
  EXPECT_EQ(pm::date_text({2027, 1, 4}), "2027-01-04");
}

}  // namespace
