/*
 * Builds numbered names and looks names up on disk. Both lookups try the exact name first and scan
 * the directory ignoring case only if that fails. For name_taken one match is enough, while
 * existing_entry needs exactly one, since two would be ambiguous.
 */
#include "quotefile/names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

std::string numbered_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "KORVANEX.%3d", number);
  for (char* p = name + 9; *p; ++p)
    if (*p == ' ') *p = '0';
  return name;
}

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// Entries of `dir` whose name equals `base` ignoring case; stops counting at two.
int matches_ignoring_case(const std::string& dir, const std::string& base, std::string& found) {
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return 0;
  int count = 0;
  while (dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      found = e->d_name;
      // Callers only tell apart none, one and several, so a second match settles it.
      if (++count == 2) break;
    }
  }
  return count;
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still counts as an entry.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool name_taken(const std::string& name) {
  std::string found;
  return entry_exists(name) || matches_ignoring_case(".", name, found) > 0;
}

std::optional<std::string> existing_entry(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (entry_exists(name)) return name;
  auto slash = name.rfind('/');
  // The slash stays on dir, so "/name" searches "/" and dir + found needs no separator.
  std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string found;
  if (base.empty() || matches_ignoring_case(dir, base, found) != 1) return std::nullopt;
  return slash == std::string::npos ? found : dir + found;
}
