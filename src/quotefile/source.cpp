#include "quotefile/source.h"

#include <sys/stat.h>

#include <cctype>

#include "quotefile/names.h"
#include "quotefile/safe_file.h"

namespace {
std::string g_typed;
std::string g_loaded_name;
std::string g_loaded_path;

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

void remember_loaded_file(const char* name, const std::string& path) {
  g_loaded_name = name;
  g_loaded_path = path;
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
  set_unnamed_temp_files(true);
  reset_safe_file_state();
  reset_load_failure();
}
