// The assist mode's analysis (F2) and key (F4) windows, and the pattern words' list, over the
// puzzle being solved. The pages themselves are pure: cryptoquote's analysis and key lines,
// words' pattern pages.
#pragma once

#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"
#include "words/word_list.h"

// The lines of the analysis window for the quote as typed.
std::vector<std::string> analysis_lines();
// Whether the quote is five-letter groups (see cryptoquote::is_patristocrat).
bool is_patristocrat();
const char* analysis_title();
// The analysis window over the quote window until a key is pressed; the screen beneath comes
// back as it was, and the caller puts the cursor back.
void show_analysis();

// The key window over the quote until a key is pressed; the screen beneath comes back.
void show_key_window(const cryptoquote::Assignments& letters);

// The word list of the pattern words, read from words::kDefaultPath or the path set here (tests).
void set_word_list_path(std::string path);
words::WordList& word_list();
