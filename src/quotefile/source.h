// Which file on disk the quote in memory came from, for loading and saving back.
#pragma once

#include <string>

#include "quotefile/quotefile.h"

// The path to open for quote_name: the typed form when it is the same name, matched ignoring
// case when no entry of that exact name exists.
std::string path_to_open(const char* name);

// Remembers that quote_name `name` was loaded from `path`; a save of that name writes there.
void remember_loaded_file(const char* name, const std::string& path);
std::string path_to_save(const char* name);
