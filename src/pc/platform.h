// What differs between the places the program runs, in one small interface: the layers above
// ask here instead of testing the compiler's target themselves.
#pragma once

namespace pc {

// Where this build runs.
enum class Edition {
  kTerminal,  // a terminal: options on the command line, a word list where one is installed
  kWebPage,   // a web page: options from its address, no word list, no --solves
};
Edition edition();

// renameat2 as Linux has it; where the C library lacks it, RENAME_NOREPLACE is emulated (a page
// runs one program at a time, so checking for the name first leaves no race).
constexpr unsigned kRenameNoReplace = 1;  // Linux's RENAME_NOREPLACE
int rename_at(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);

}  // namespace pc
