#include "quotefile/source.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>

#include "quotefile/names.h"
#include "quotefile/safe_file.h"

namespace {
std::string g_typed;
std::string g_loaded_name;
std::string g_loaded_path;
// The folder of g_loaded_path, held since the file was loaded or saved, and the name in it.
HeldFolder g_loaded_folder;
std::string g_loaded_entry;
bool g_loaded_from_solve = false;  // named by a kept solve, not loaded or saved by this run

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void set_typed_quote_name(const char* typed) { g_typed = typed; }

std::string path_to_open(const char* name) {
  std::string upper_case = name;
  struct stat st {};
  if (lstat(upper_case.c_str(), &st) == 0) return upper_case;
  // The name as typed, then its single spelling ignoring case, in the directory as typed. When
  // none is there, the typed name is the one a failure reports.
  std::string typed = upper(g_typed) == upper_case ? g_typed : upper_case;
  return existing_entry(typed).value_or(typed);
}

void remember_loaded_file(const char* name, const std::string& path, HeldFolder folder) {
  g_loaded_name = name;
  g_loaded_path = path;
  g_loaded_entry = split_path(path).second;
  g_loaded_folder = std::move(folder);
  g_loaded_from_solve = false;
}

void remember_kept_file(const char* name, const std::string& path) {
  remember_loaded_file(name, path);
  g_loaded_from_solve = true;
}

void remember_loaded_file(const char* name, const std::string& path) {
  HeldFolder folder;
  folder.open(split_path(path).first);  // where it cannot be, saves look the path up again
  remember_loaded_file(name, path, std::move(folder));
}

bool target_to_save(const char* name, SaveTarget& target) {
  if (g_loaded_name.empty() || g_loaded_name != name || !g_loaded_folder.is_open()) {
    target.path = path_to_save(name);
    auto [dir, entry] = split_path(target.path);
    target.name = entry;
    return target.folder.open(dir);
  }
  target.folder = g_loaded_folder.duplicate();
  if (!target.folder.is_open()) return false;
  target.path = g_loaded_path;
  target.name = g_loaded_entry;
  struct stat st {};
  if (g_loaded_from_solve) {
    cryptoquote::Puzzle scratch;
    std::string why;
    target.refused = read_quote_file_at(target.folder, target.name, scratch, why) != kLoaded;
    return true;
  }
  if (target.folder.stat(target.name, st)) return true;
  // Gone from the folder: the single entry that matches it ignoring case, else a new file.
  if (auto names = target.folder.names()) {
    int matches = 0;
    std::string found;
    for (const std::string& n : *names)
      if (strcasecmp(n.c_str(), g_loaded_entry.c_str()) == 0 && ++matches == 1) found = n;
    if (matches == 1) {
      target.name = found;
      target.path = g_loaded_path.substr(0, g_loaded_path.size() - g_loaded_entry.size()) + found;
    }
  }
  return true;
}

std::string path_to_save(const char* name) {
  struct stat st {};
  if (!g_loaded_name.empty() && g_loaded_name == name && lstat(g_loaded_path.c_str(), &st) == 0)
    return g_loaded_path;
  return existing_entry(name).value_or(name);
}

void reset_quotefile_state() {
  g_typed.clear();
  g_loaded_name.clear();
  g_loaded_path.clear();
  g_loaded_folder.close();
  g_loaded_entry.clear();
  g_loaded_from_solve = false;
  set_unnamed_temp_files(true);
  reset_safe_file_state();
  reset_load_failure();
}
