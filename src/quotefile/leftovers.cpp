// Hidden temporary files that saves ended from outside left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "quotefile/safe_file.h"

namespace {

// A save under way holds its file locked; the age only guards the moment before it takes the
// lock, so a minute is ample.
constexpr std::time_t kStaleAfterSeconds = 60;

bool is_temp_file_name(std::string_view name) {
  std::string_view prefix = kTempFilePrefix;
  if (name.size() != prefix.size() + kTempFileSuffixLength || !name.starts_with(prefix))
    return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      });
}

bool is_old_file_of_ours(const struct stat& st, std::time_t now) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && now - st.st_mtime > kStaleAfterSeconds;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` from the directory open at `dir` if it is a leftover. The file is examined
// through the name, then opened to see that no save holds it; the name is removed only while it
// still stands for the file examined.
void remove_if_leftover(int dir, const char* name, std::time_t now) {
  struct stat named {};
  if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !is_old_file_of_ours(named, now))
    return;
  int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat again {};
  if (fstat(fd, &opened) == 0 && same_file(opened, named) && is_old_file_of_ours(opened, now) &&
      save_calls().flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && same_file(again, opened))
    unlinkat(dir, name, 0);
  close(fd);
}

}  // namespace

void remove_stale_temp_files(const HeldFolder& folder) {
  // Listed through a descriptor of its own, opened relative to the folder held.
  int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return;
  }
  std::time_t now = std::time(nullptr);
  while (dirent* e = readdir(d))
    if (is_temp_file_name(e->d_name)) remove_if_leftover(folder.fd(), e->d_name, now);
  closedir(d);
}

void remove_stale_temp_files(const std::string& dir) {
  HeldFolder folder;
  if (folder.open(dir)) remove_stale_temp_files(folder);
}
