// The options of the Unix kind, decided before the program starts, and the quote file listing.
#include <algorithm>
#include <sstream>

#include "quotefile_fixture.h"

namespace {

using namespace quotefile_test;

// Calls unix_options with an argument vector shaped like main's: a program name first, then args,
// then a null pointer. The argv entries point into the strings of args, which is taken by value so
// that they are writable and last until the call returns. The name has to be inserted before any
// pointer is taken, because the insertion moves the strings.
std::optional<OptionOutcome> options(std::vector<std::string> args, bool to_terminal = false) {
  args.insert(args.begin(), "korvanex");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count leaves out the closing null pointer, as argc does.
  return unix_options(static_cast<int>(args.size()), argv.data(), to_terminal);
}

TEST(Options, EachDecidesOrLeavesTheRunToTheProgram) {
  // One command line and what must come of it. Without a status the two text fields are not read,
  // so they may be null. With status 0, out_starts must point to a string.
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;  // nothing: the program starts
    // A prefix of the output, compared only for status 0; an empty one demands empty output.
    const char* out_starts;
    // The exact error text, or null where only the general rules for a failure are checked.
    const char* err;
  };
  // Declared outside the table because the cases keep its c_str(). The newline at its end makes
  // the prefix match the whole first line, not just the start of a longer version.
  const std::string version = "korvanex " KORVANEX_VERSION "\n";
  for (const Case& c : {
           Case{{"--help"}, 0, "Usage: korvanex ", ""},
           Case{{"-h"}, 0, "Usage: korvanex ", ""},
           Case{{"/M", "--help", "/Q=X"}, 0, "Usage: korvanex ", ""},
           Case{{"--version"}, 0, version.c_str(), ""},
           Case{{"-V"}, 0, version.c_str(), ""},
           Case{{"--list"}, 0, "", ""},
           Case{{"--bogus"},
                64,
                "",
                "korvanex: unknown option '--bogus' (korvanex --help lists the options)\n"},
           Case{{"--"},
                64,
                "",
                "korvanex: unknown option '--' (korvanex --help lists the options)\n"},
           Case{{"--HELP"}, 64, "", nullptr},
           Case{{"--help=x"}, 64, "", nullptr},
           Case{{"--bogus", "--help"}, 64, "", nullptr},  // the first one decides
           Case{{"--help", "--bogus"}, 0, "Usage: korvanex ", ""},
           Case{{}, std::nullopt, nullptr, nullptr},
           Case{{"/X", "-v", "-H", "-help", "HELP"}, std::nullopt, nullptr, nullptr},
           Case{{"-Q=NAME"}, std::nullopt, nullptr, nullptr},
           Case{{"--from-menu", "/M"}, std::nullopt, nullptr, nullptr},
           Case{{"--from-menu", "--version"}, 0, version.c_str(), ""},
           Case{{"--from-menu", "--bogus"}, 64, "", nullptr},
           // /R= with anything but a number from 1 names no solve.
           Case{{"/R=0"}, 1, "", "No solve numbered 0 (korvanex --solves lists them).\n"},
           Case{{"/R=1000000"},
                1,
                "",
                "No solve numbered 1000000 (korvanex --solves lists them).\n"},
           Case{{"/R=-1"},
                1,
                "",
                "No solve numbered '-1': /R= takes a number from 1 (korvanex --solves lists "
                "them).\n"},
           Case{{"/M", "/r=1x"}, 1, "", nullptr},
           Case{{"/R="}, 1, "", nullptr},
           Case{{"/R=\x1b[2J"}, 1, "", nullptr},  // shown without its control byte
           Case{{"/R=1x", "--help"}, 1, "", nullptr},
           Case{{"--help", "/R=0"}, 0, "Usage: korvanex ", ""},
           Case{{"/R=4"}, std::nullopt, nullptr, nullptr},  // the program looks for solve 4
           Case{{"/R=000004", "/R"}, std::nullopt, nullptr, nullptr},
           Case{{"--forget", "1", "2"},
                64,
                "",
                "korvanex: --forget takes one number, not also '2' (korvanex --solves lists "
                "them)\n"},
           Case{{"--forget", "1", "/M"}, 64, "", nullptr},
           Case{{"--forget"}, 64, "", nullptr},
       }) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    ScratchDir dir;  // --list of an empty directory
    auto outcome = options(c.args);
    // Stops the whole test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(outcome.has_value(), c.status.has_value());
    if (!outcome) continue;
    EXPECT_EQ(outcome->status, *c.status);
    if (*c.status == 0) {
      EXPECT_TRUE(outcome->out.starts_with(c.out_starts)) << outcome->out;
      // Any string starts with an empty one, so the prefix check alone would let --list print
      // something in an empty directory.
      if (*c.out_starts == '\0') {
        EXPECT_EQ(outcome->out, "");
      }
    } else {
      // Each refusal leaves the output empty and gives exactly one line of error text without an
      // escape byte, even where the argument itself holds one, as /R=\x1b[2J does.
      EXPECT_EQ(outcome->out, "");
      EXPECT_EQ(std::count(outcome->err.begin(), outcome->err.end(), '\n'), 1) << outcome->err;
      EXPECT_EQ(outcome->err.find('\x1b'), std::string::npos) << outcome->err;
    }
    if (c.err) {
      EXPECT_EQ(outcome->err, c.err);
    }
  }
}

// As GNU programs print it: name and version, the copyright line, the licence.
TEST(Options, VersionNamesTheCopyrightAndTheLicence) {
  auto outcome = options({"--version"});
  ASSERT_TRUE(outcome);
  // Compares the complete text, where the table above checks only its first line.
  EXPECT_EQ(outcome->out, "korvanex " KORVANEX_VERSION
                          "\n"
                          "Copyright (c) 2026 The KORVANEX authors\n"
                          "License: MIT <https://opensource.org/license/mit>\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(Options, HelpNamesEveryArgumentAndOptionWithinEightyColumns) {
  std::string help = options({"--help"})->out;
  for (const char* word :
       {"/Q=NAME", "/M", "/?", "HELP", "--help", "-h", "--version", "-V", "--list", "KORVANEX.001",
        "Esc", "/N=KIND", "/D=DATE", "/P=ID", "KORVANEX_QUOTES", "fortunes-min"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // getline drops the newline, so the limit of 79 counts only the bytes of the line itself.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// Numbers out of order on disk, a lower-case name, files that do not load, and names that are
// no quote files.
TEST(Options, ListShowsTheQuoteFilesInNumberOrder) {
  ScratchDir dir;
  write_file("KORVANEX.010", quote_file("Tenth, with trailing spaces   ", {"abc"}));
  write_file("korvanex.002", quote_file("Second in lower case"));
  // A file with a fitting name that does not load is still listed, with the reason in place of its
  // description.
  write_file("KORVANEX.007", "short");
  // Both control characters must come out as question marks; a raw tab would look like the
  // separator between name and description.
  write_file("KORVANEX.003", quote_file(std::string("Bell\a and tab\t")));
  // A directory with a quote file's name is listed too, with the system's error text.
  std::filesystem::create_directory("KORVANEX.005");
  write_file("KORVANEX.0001", quote_file("four digits"));
  write_file("KORVANEX.TXT", quote_file("no number"));
  write_file("notes", quote_file("unrelated"));
  // A description of nothing but spaces is trimmed to nothing, which shows how each layout ends a
  // line without a description.
  write_file("KORVANEX.000", std::string(58, ' ') + static_cast<char>(kEndOfDesc));
  // A marker in the global buffer, compared after both listings have read several descriptions.
  std::strcpy(desc, "kept");

  const char* unreadable_7 = "(unreadable: not a quote file)";
  // Not to a terminal: a tab always follows the name, even before an empty description. Names keep
  // their case, and the order goes by number: 000, 002, 003, 005, 007, 010.
  EXPECT_EQ(options({"--list"})->out, std::string("KORVANEX.000\t\n"
                                                  "korvanex.002\tSecond in lower case\n"
                                                  "KORVANEX.003\tBell? and tab?\n"
                                                  "KORVANEX.005\t(unreadable: Is a directory)\n"
                                                  "KORVANEX.007\t") +
                                          unreadable_7 +
                                          "\n"
                                          "KORVANEX.010\tTenth, with trailing spaces\n");
  // To a terminal: two spaces take the tab's place, and KORVANEX.000 ends right after its name.
  EXPECT_EQ(options({"--list"}, true)->out,
            std::string("KORVANEX.000\n"
                        "korvanex.002  Second in lower case\n"
                        "KORVANEX.003  Bell? and tab?\n"
                        "KORVANEX.005  (unreadable: Is a directory)\n"
                        "KORVANEX.007  ") +
                unreadable_7 +
                "\n"
                "KORVANEX.010  Tenth, with trailing spaces\n");
  EXPECT_STREQ(desc, "kept") << "the listing leaves the quote buffer as it was";
}

}  // namespace
