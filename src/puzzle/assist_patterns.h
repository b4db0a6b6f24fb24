// The assist mode's analysis (F2) and key (F4) windows, and the pattern words' lists, over the
// puzzle being solved. The pages themselves are pure: cryptoquote's analysis, the workbench's
// repeats, contacts, key lines and pattern words.
#pragma once

#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "workbench/workbench.h"

// The lines of the analysis window for the quote as typed.
std::vector<std::string> analysis_lines();
// Whether the quote is five-letter groups (see cryptoquote::is_patristocrat).
bool is_patristocrat();
const char* analysis_title();
// The analysis window over the quote window until a key closes it: the analysis, then the
// repeats, the contacts with the likely vowels and the pattern words on the pages after it.
// The screen beneath comes back as it was, and the caller puts the cursor back. Returns the key
// that closed it.
int show_analysis();

// The key window over the quote until a key closes it: both lines of the key with `absent`'s
// partners added and marked, their runs, the keyword shift where one fits, and the partners and
// tentative letters listed apart. `=`, a cipher letter the quote lacks (not in `in_quote`) and a
// letter give that letter a partner (Space takes it back). The screen beneath comes back.
// Returns the key that closed it.
int show_key_window(const cryptoquote::Assignments& letters, workbench::LetterSet in_quote,
                    workbench::AbsentPartners& absent, workbench::TentativeMarks tentative);

// The word lists of the pattern words, the commonest first: Debian's three, or the system's
// list, unless set here (tests).
void set_word_lists(std::vector<std::string> paths);
void set_word_list_path(std::string path);
workbench::RankedWords& word_list();
