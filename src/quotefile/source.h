// Which file on disk the quote in memory came from, for loading and saving back.
#pragma once

#include <string>

#include "quotefile/quotefile.h"

// The path to open for quote_name (the upper-case form of the name typed): that name where an
// entry has it, else the name as typed, else the single entry that matches it ignoring case.
std::string path_to_open(const char* name);

// Remembers that quote_name `name` was loaded from or saved to `path`.
void remember_loaded_file(const char* name, const std::string& path);
// The path a save of quote_name `name` writes: the remembered one while it is there, else the
// entry that matches the name, else the name itself.
std::string path_to_save(const char* name);

// Forgets why the last load failed.
void reset_load_failure();
