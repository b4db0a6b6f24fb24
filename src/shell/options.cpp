// Options of the Unix kind: --help, --version and --list, handled before the terminal is opened,
// so they work in a pipe, and --from-menu, which only changes the working directory. Every other
// argument keeps its DOS meaning, except that an argument beginning with "--" is refused rather
// than silently ignored.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "quotefile/quotefile.h"
#include "shell/shell.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE
// Starts the program, like a DOS argument, which it is not.
constexpr std::string_view kFromMenu = "--from-menu";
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
     "assist mode: the current letter highlighted, F2 analysis, Backspace\n"
     "undoes, F7 keeps the letters, the solve kept for /R"},
    {"/R", "resume the solve the assist mode kept last (implies /A)"},
    {"/?",
     "as the first argument (or ?, HELP, /HELP, /H): the opening titles,\n"
     "then the help screen"},
};
constexpr Line kOptions[] = {
    {"-h, --help", "show this text and exit"},
    {"-V, --version", "show the version and licence and exit"},
    {"    --list", "list the quote files in the current directory and exit"},
    {"    --from-menu",
     "work in $XDG_DATA_HOME/korvanex (made if missing) instead of\n"
     "the current directory; the desktop menu's entry starts it so"},
};

constexpr std::string_view kVersionText =
    "korvanex " KORVANEX_VERSION
    "\n"
    "Copyright (c) 2026 The KORVANEX authors\n"
    "License: MIT <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view kHelpHead =
    "       korvanex --help | --version | --list\n"
    "Solve cryptoquotes by hand, full screen in a terminal of 80 x 23 or more.\n";
constexpr std::string_view kHelpTail =
    "Keys: type the enciphered quote, then Home to solve it. A letter assigns itself\n"
    "to the cipher letter under the cursor, Space takes it back; F3 takes back every\n"
    "assignment, F7 saves, F10 edits the quote again, Home starts another quote.\n"
    "F1 shows the help screen, Esc ends the program.\n"
    "\n"
    "Quote files: F7 saves to KORVANEX.001 ... KORVANEX.999 in the current\n"
    "directory. More in korvanex(6).\n";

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
    std::string text = e.loads ? printable(e.text) : "(unreadable: " + e.text + ")";
    out += e.name;
    if (!to_terminal)
      out += '\t';
    else if (!text.empty())
      out.append(width + 2 - e.name.size(), ' ');
    out += text;
    out += '\n';
  }
  return {0, out, ""};
}

}  // namespace

bool started_from_menu(int argc, char* const argv[]) {
  return std::any_of(argv + 1, argv + argc, [](const char* arg) { return arg == kFromMenu; });
}

std::optional<OptionOutcome> unix_options(int argc, char* const argv[], bool to_terminal) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return OptionOutcome{0, help_text(), ""};
    if (arg == "--version" || arg == "-V") return OptionOutcome{0, std::string(kVersionText), ""};
    if (arg == "--list") return quote_list(to_terminal);
    if (arg == kFromMenu) continue;
    if (arg.starts_with("--"))
      return OptionOutcome{kUsageError, "",
                           "korvanex: unknown option '" + std::string(arg) +
                               "' (korvanex --help lists the options)\n"};
  }
  return std::nullopt;
}
