/*
 * Chooses between the path the kernel was given and the process's own executable link, falling
 * back to the link whenever that path is missing, cannot be examined or leads to the same file.
 */
#include "hw/program_file.h"

#include <sys/auxv.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

bool same_file(const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  // Device and inode together identify a file, so differing paths and symbolic links still match.
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string program_file(const char* executed, const std::string& self) {
  if (executed == nullptr || *executed == '\0') return self;
  struct stat st {};
  if (stat(executed, &st) != 0 || same_file(executed, self.c_str())) return self;
  // Absolute, so that a later change of the working directory does not lose it.
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(executed, error);
  return error ? std::string(executed) : path.string();
}

std::string running_program_file() {
  return program_file(reinterpret_cast<const char*>(getauxval(AT_EXECFN)));
}
