// The two-page help screen.
#pragma once

#include <span>

void helper();

// The first page's lines in place of the command line's, for a front end whose options are
// given otherwise (each line one wn_printf string, as in help_pages.h).
void set_help_page_one(std::span<const char* const> lines);
