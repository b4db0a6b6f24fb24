#include "hw/program_file.h"

#include <sys/auxv.h>
#include <sys/stat.h>

namespace {

bool same_file(const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string program_file(const char* executed, const std::string& self) {
  if (executed == nullptr || *executed == '\0') return self;
  struct stat st {};
  if (stat(executed, &st) != 0 || same_file(executed, self.c_str())) return self;
  return executed;
}

std::string running_program_file() {
  return program_file(reinterpret_cast<const char*>(getauxval(AT_EXECFN)));
}
