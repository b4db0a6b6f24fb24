// The pattern words as pages: each distinct cipher word with its letter pattern and, where a
// word list is installed, the dictionary words that fit it and the letters assigned so far.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "words/word_list.h"

namespace words {

// What the first lines say when there is no list: how to install one, where there is a way.
inline constexpr const char* kNoListInstalled =
    "No word list is installed: apt install wamerican gives one.";
inline constexpr const char* kNoListShipped =
    "The web edition has no word list: the letter patterns only.";

// Pages of `rows` lines of at most `width`: each distinct cipher word, longest first, with its
// letter pattern; with a list, the number of its words that fit the pattern and the assignments,
// and those words on the lines after when there are at most twenty. Without a list the first
// lines are `no_list`.
std::vector<std::vector<std::string>> pattern_pages(const std::vector<std::string>& cipher,
                                                    const Letters& letters, const WordList* list,
                                                    std::size_t rows, std::size_t width,
                                                    std::string_view no_list = kNoListInstalled);

}  // namespace words
