// The one place that tells the builds apart.
#include "pc/platform.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace pc {

#ifdef __EMSCRIPTEN__

Edition edition() { return Edition::kWebPage; }

int rename_at(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  struct stat st {};
  // Links are not followed, so a symbolic link at the target counts as a taken name even when it
  // dangles.
  if ((flags & kRenameNoReplace) != 0 && fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // The error renameat2 gives too, so callers handle both builds alike.
    errno = EEXIST;
    return -1;
  }
  return renameat(from_dir, from, to_dir, to);
}

#else

// rename_at passes its flags on unchanged, so the two values must agree.
static_assert(kRenameNoReplace == RENAME_NOREPLACE);

Edition edition() { return Edition::kTerminal; }

int rename_at(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return renameat2(from_dir, from, to_dir, to, flags);
}

#endif

}  // namespace pc
