// Options of the Unix kind: --help, --version and --list, handled before the terminal is opened,
// so they work in a pipe, and --from-menu, which only changes the working directory. Every other
// argument keeps its DOS meaning, except that an argument beginning with "--" is refused rather
// than silently ignored.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include "puzzle/state.h"
#include "quotefile/quotefile.h"
#include "shell/shell.h"
#include "solvefile/solvefile.h"

namespace {

// Turns the first decisive argument into an OptionOutcome, a status with text for standard output
// and standard error; nothing is printed and the process is not ended here, both are left to the
// caller. unix_options walks the arguments and hands a match to a handler that builds its whole
// text in memory. The two listings gather their rows first, since column widths depend on the
// longest cell, and separate fields with tabs when the output is no terminal. The handlers for
// kept solves pass store_problem before they read the store. The help text is made from constant
// tables, so an argument added to kArguments reaches the usage line too.
constexpr int kUsageError = 64;  // EX_USAGE
// Starts the program, like a DOS argument, which it is not.
constexpr std::string_view kFromMenu = "--from-menu";
// Also the status when the solve store cannot be used, a solve cannot be deleted or a /R= number
// is refused; kUsageError is kept for a wrongly formed command line.
constexpr int kCannotList = 1;

// A row of a table in the help text; a line feed in `right` continues it on the next line.
struct Line {
  std::string_view left;
  std::string_view right;
};

// The arguments the full-screen program takes (the usage line is made from them), then the
// options that end before it starts.
constexpr Line kArguments[] = {
    {"/Q=NAME", "load the quote file NAME at start (-Q=NAME too)"},
    {"/M", "monochrome display"},
    {"/A",
     "assist mode: the current letter highlighted, F2 analysis, repeats,\n"
     "contacts and pattern words, F4 the key and its runs, F5 the cipher\n"
     "under the letters found, a capital typed assigns tentatively, End\n"
     "and / or Alt with a letter to move, Backspace undoes, F7 and F10\n"
     "keep the letters, each quote's solve kept for /R"},
    {"/R", "resume the solve changed last, with its undo history (implies /A)"},
    {"/R=N", "resume solve number N of --solves (implies /A)"},
    {"/?",
     "as the first argument (or ?, HELP, /HELP, /H): the opening titles,\n"
     "then the help screen"},
};
// The four leading spaces line up a long option without a short form under the long names of the
// first two rows. They count towards the column width.
constexpr Line kOptions[] = {
    {"-h, --help", "show this text and exit"},
    {"-V, --version", "show the version and licence and exit"},
    {"    --list", "list the quote files in the current directory and exit"},
    {"    --solves",
     "list the solves the assist mode keeps, newest first: number,\n"
     "quote file, description (a typed quote's first cipher words\n"
     "when it has none), letters assigned/used, last change"},
    {"    --forget N", "delete solve number N of --solves and exit"},
    {"    --from-menu",
     "work in $XDG_DATA_HOME/korvanex (made if missing) instead of\n"
     "the current directory; the desktop menu's entry starts it so"},
};

// KORVANEX_VERSION has to expand to a string literal, because it is joined to its neighbours by
// literal concatenation.
constexpr std::string_view kVersionText =
    "korvanex " KORVANEX_VERSION
    "\n"
    "Copyright (c) 2026 The KORVANEX authors\n"
    "License: MIT <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The seven leading spaces match the length of "Usage: ", so this second usage line stands under
// the first.
constexpr std::string_view kHelpHead =
    "       korvanex --help | --version | --list | --solves | --forget N\n"
    "Solve cryptoquotes by hand, full screen in a terminal of 80 x 23 or more.\n";
constexpr std::string_view kHelpTail =
    "Keys: type the enciphered quote, then Home to solve it. A letter assigns itself\n"
    "to the cipher letter under the cursor, Space takes it back; F3 takes back every\n"
    "assignment, F7 saves, F10 edits the quote again, Home starts another quote.\n"
    "F1 shows the help screen, Esc ends the program.\n"
    "\n"
    "Quote files: F7 saves to KORVANEX.001 ... KORVANEX.999 in the current\n"
    "directory. More in korvanex(6).\n";

// The right column starts after two spaces, the widest left text and two more spaces. In kOptions
// the widest is "    --from-menu" with 15 characters, so descriptions start 19 characters in.
void append_table(std::string& out, std::string_view title, std::span<const Line> lines) {
  std::size_t width = 0;
  for (const Line& l : lines) width = std::max(width, l.left.size());
  out += title;
  for (const Line& l : lines) {
    out += "  ";
    out += l.left;
    out.append(width + 2 - l.left.size(), ' ');
    for (char c : l.right) {
      out += c;
      // A continuation line has no left text, so the full indent of width + 4 is written to reach
      // the same column.
      if (c == '\n') out.append(width + 4, ' ');
    }
    out += '\n';
  }
}

// The usage line names each argument of the table, in its order.
std::string help_text() {
  std::string out = "Usage: korvanex";
  for (const Line& l : kArguments) out += " [" + std::string(l.left) + "]";
  out += '\n';
  out += kHelpHead;
  append_table(out, "\nArguments (in any case; others are ignored):\n", kArguments);
  append_table(out, "\nOptions:\n", kOptions);
  out += '\n';
  out += kHelpTail;
  return out;
}

// A description as a terminal may safely show it.
std::string printable(std::string text) {
  for (char& c : text)
    if (c < 0x20 || c > 0x7E) c = '?';
  return text;
}

OptionOutcome quote_list(bool to_terminal) {
  std::vector<QuoteFileEntry> entries;
  if (!list_quote_files(".", entries))
    return {
        kCannotList, "",
        std::string("korvanex: cannot read the current directory: ") + std::strerror(errno) + "\n"};
  std::size_t width = 0;
  for (const auto& e : entries) width = std::max(width, e.name.size());
  std::string out;
  for (const auto& e : entries) {
    // For a file that does not load, text holds the reason instead of a description.
    std::string text = e.loads ? printable(e.text) : "(unreadable: " + e.text + ")";
    out += e.name;
    // In a pipe the tab is written even before an empty description, so a reader finds two fields
    // on each line; on a terminal the padding is left out there to avoid trailing spaces.
    if (!to_terminal)
      out += '\t';
    else if (!text.empty())
      out.append(width + 2 - e.name.size(), ' ');
    out += text;
    out += '\n';
  }
  return {0, out, ""};
}

std::string change_time(const timespec& t) {
  std::tm local{};
  char text[32];
  // "?" stands in when the time cannot be converted or formatted, so the listing still gets its
  // last column. strftime returns 0 when the result does not fit.
  if (localtime_r(&t.tv_sec, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
    return "?";
  return text;
}

// An empty result means the store is open for use. The directory is tested first so that a missing
// environment gets its own message rather than an error from opening.
std::optional<OptionOutcome> store_problem() {
  if (solves_dir().empty())
    return OptionOutcome{kCannotList, "", "korvanex: neither XDG_STATE_HOME nor HOME is set\n"};
  if (auto problem = open_solve_store())
    return OptionOutcome{kCannotList, "",
                         "korvanex: " + problem->text() + " (" + state_dir() + ")\n"};
  return std::nullopt;
}

OptionOutcome solve_list(bool to_terminal) {
  if (auto problem = store_problem()) return *problem;
  std::vector<std::vector<std::string>> rows;
  int number = 0;
  for (const KeptSolve& k : kept_solves()) {
    // Damaged and refused solves take a number as well, so the count follows the position in
    // kept_solves with no gaps.
    std::vector<std::string> row = {std::to_string(++number)};
    if (k.state == KeptSolve::State::kDamaged) {
      // Three cells are added in each of the branches, an empty one where there is no letter
      // count. With the number before and the time after, a row has five cells, which the width
      // table below relies on.
      row.insert(row.end(), {"(damaged)", "line " + std::to_string(k.bad_line), ""});
    } else if (k.state == KeptSolve::State::kRefused) {
      row.insert(row.end(), {"(refused)", printable(k.refusal), ""});
    } else {
      std::string desc = printable(k.desc);
      while (!desc.empty() && desc.back() == ' ') desc.pop_back();
      row.insert(row.end(), {k.quote_name == kBlankQuoteName ? "(typed)" : printable(k.quote_name),
                             desc, std::to_string(k.assigned) + "/" + std::to_string(k.in_use)});
    }
    row.push_back(change_time(k.changed));
    rows.push_back(std::move(row));
  }
  std::vector<std::size_t> width(5, 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const bool last = c + 1 == row.size();
      if (!to_terminal) {
        out += row[c];
        out += last ? '\n' : '\t';
        continue;
      }
      // The number and the letters right-aligned, the rest left.
      const std::size_t pad = width[c] - row[c].size();
      // With "3/20" and "12/20" in the letters column, the first gets one space in front, so the
      // slashes line up. The last column gets no padding.
      if (c == 0 || c == 3) out.append(pad, ' ');
      out += row[c];
      if (c != 0 && c != 3 && !last) out.append(pad, ' ');
      out += last ? "\n" : "  ";
    }
  }
  return {0, out, ""};
}

// `at` is the index of --forget itself. The command line is checked in full before the store is
// opened, so a usage error leaves the store untouched.
OptionOutcome forget_solve(int argc, char* const argv[], int at) {
  auto number = at + 1 < argc ? solve_number(argv[at + 1]) : std::nullopt;
  if (!number)
    return {kUsageError, "",
            "korvanex: --forget needs the number of a solve (korvanex --solves lists them)\n"};
  // "--forget 2 3" is refused as a whole rather than deleting solve 2 and dropping the 3.
  if (at + 2 < argc)
    return {kUsageError, "",
            "korvanex: --forget takes one number, not also '" + printable(argv[at + 2]) +
                "' (korvanex --solves lists them)\n"};
  if (auto problem = store_problem()) return *problem;
  int count = 0;
  std::optional<KeptSolve> kept = kept_solve(*number, count);
  if (!kept)
    return {kCannotList, "",
            "korvanex: no solve numbered " + std::to_string(*number) +
                " (korvanex --solves lists them)\n"};
  // A solve open in a run stays: that run would only write it again.
  SolveLock lock;
  // The lock object lives until the function returns, so it is still in scope during the removal
  // below.
  if (lock.take(kept->name) == SolveLock::Result::kHeldElsewhere)
    return {kCannotList, "",
            "korvanex: solve " + std::to_string(*number) +
                " is open in another run; it is left as it is\n"};
  if (auto problem = remove_kept_solve(kept->name))
    return {kCannotList, "", "korvanex: " + problem->text() + "\n"};
  return {0, "", ""};
}

// /R= followed by anything but a number from 1 names no solve: refused as /R=N is when there
// is no solve N, rather than ignored like an unknown argument.
std::optional<OptionOutcome> bad_resume_number(std::string_view arg) {
  // The length test comes first because the three index reads depend on it. An argument of another
  // form gives an empty result, meaning no objection.
  if (arg.size() < 3 || arg[0] != '/' || (arg[1] != 'R' && arg[1] != 'r') || arg[2] != '=')
    return std::nullopt;
  std::string_view text = arg.substr(3);
  if (solve_number(text)) return std::nullopt;
  // all_of is true for an empty range, so the test for emptiness is what sends a bare "/R=" to the
  // quoted message below.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (digits)
    return OptionOutcome{
        // This text is known to be digits, so it goes out as it is; the other message passes its
        // text through printable.
        kCannotList, "",
        "No solve numbered " + std::string(text) + " (korvanex --solves lists them).\n"};
  return OptionOutcome{kCannotList, "",
                       "No solve numbered '" + printable(std::string(text)) +
                           "': /R= takes a number from 1 (korvanex --solves lists them).\n"};
}

}  // namespace

// Needs argc of at least 1, since the range starts after the program name. The lambda compares
// contents, not pointers, because kFromMenu is a string_view.
bool started_from_menu(int argc, char* const argv[]) {
  return std::any_of(argv + 1, argv + argc, [](const char* arg) { return arg == kFromMenu; });
}

// Matches are exact and case-sensitive, and the scan stops at the first argument that decides:
// "--list --bogus" lists the files without reaching the second argument, while "--bogus --list" is
// a usage error.
std::optional<OptionOutcome> unix_options(int argc, char* const argv[], bool to_terminal) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return OptionOutcome{0, help_text(), ""};
    if (arg == "--version" || arg == "-V") return OptionOutcome{0, std::string(kVersionText), ""};
    if (arg == "--list") return quote_list(to_terminal);
    if (arg == "--solves") return solve_list(to_terminal);
    if (arg == "--forget") return forget_solve(argc, argv, i);
    // Has to stand before the test for "--", which would otherwise refuse it as unknown. Later
    // arguments are still examined.
    if (arg == kFromMenu) continue;
    if (auto refused = bad_resume_number(arg)) return refused;
    // A bare "--" is refused here too; an unknown argument with a single dash passes through to
    // the program.
    if (arg.starts_with("--"))
      return OptionOutcome{kUsageError, "",
                           "korvanex: unknown option '" + std::string(arg) +
                               "' (korvanex --help lists the options)\n"};
  }
  return std::nullopt;
}
