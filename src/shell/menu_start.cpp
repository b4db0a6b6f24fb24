// A start from the desktop menu has the home directory as its working directory; the quote files
// go to a directory of the program's own there instead.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shell/shell.h"

namespace {

std::string home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "";
}

}  // namespace

std::string menu_work_directory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data == '/') return std::string(data) + "/korvanex";
  std::string home = home_directory();
  return home.empty() ? "" : home + "/.local/share/korvanex";
}

bool enter_menu_work_directory() {
  const std::string dir = menu_work_directory();
  if (dir.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  return !error && chdir(dir.c_str()) == 0;
}
