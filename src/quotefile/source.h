// Which file on disk the quote in memory came from, for loading and saving back.
#pragma once

#include <string>

#include "quotefile/held_folder.h"
#include "quotefile/quotefile.h"

// The path to open for quote_name (the upper-case form of the name typed): that name where an
// entry has it, else the name as typed, else the single entry that matches it ignoring case.
std::string path_to_open(const char* name);

// Remembers that quote_name `name` was loaded from or saved to `path`, in `folder` (the folder
// of `path`, held open; opened here when none is given). Later saves of that quote go to that
// folder, whatever its path comes to name.
void remember_loaded_file(const char* name, const std::string& path, HeldFolder folder);
void remember_loaded_file(const char* name, const std::string& path);
// The same for a file that a kept solve names: a save replaces it only while it still loads as a
// quote file, since the solve file's word for it is no proof.
void remember_kept_file(const char* name, const std::string& path);
// The path a save of quote_name `name` writes: the remembered one while it is there, else the
// entry that matches the name, else the name itself.
std::string path_to_save(const char* name);

// Where a save of quote_name `name` writes: the remembered file's folder as held, with the
// remembered entry (or the single one that matches it ignoring case, else the remembered name
// again); for a quote without a remembered file, the folder of path_to_save opened now.
struct SaveTarget {
  HeldFolder folder;
  std::string name;  // in the folder
  std::string path;  // for remember_loaded_file
  // The file a kept solve named, which is not to be replaced: it is gone or loads as no quote
  // file (read through the folder held). The save then takes a new number.
  bool refused = false;
};
// False, errno set, when the folder cannot be opened.
bool target_to_save(const char* name, SaveTarget& target);

// Reads the quote file `name` of `folder` as read_quote_file does.
int read_quote_file_at(const HeldFolder& folder, const std::string& name,
                       cryptoquote::Puzzle& puzzle, std::string& why);

// Forgets why the last load failed.
void reset_load_failure();
