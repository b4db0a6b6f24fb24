#include "quotefile/safe_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary file's name, kept in static storage so a signal handler may remove it.
char g_pending_temp[PATH_MAX];

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

unsigned default_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a short write without an error means the disk is full
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

void remove_pending_temp_file() {
  if (g_pending_temp[0] != '\0') unlink(g_pending_temp);
  g_pending_temp[0] = '\0';
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  g_pending_temp[0] = '\0';
}

bool SafeFile::create(const std::string& target, bool replace) {
  discard();
  replace_ = replace;
  target_ = target;
  mode_ = default_mode();
  struct stat st {};
  if (replace && lstat(target.c_str(), &st) == 0) {
    // A link is written through: the file it points at is replaced, the link stays.
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(target.c_str(), resolved) == nullptr) return false;
      target_ = resolved;
      if (stat(target_.c_str(), &st) != 0) return false;
    }
    if (!S_ISREG(st.st_mode)) return false;
    // A write-protected quote file stays as it is.
    int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return false;
    close(probe);
    mode_ = st.st_mode & 07777;
  }
  std::string pattern = directory_of(target_) + "/.korvanex-save-XXXXXX";
  if (pattern.size() >= sizeof g_pending_temp) return false;
  std::strcpy(g_pending_temp, pattern.c_str());
  fd_ = mkostemp(g_pending_temp, O_CLOEXEC);
  if (fd_ < 0) {
    g_pending_temp[0] = '\0';
    return false;
  }
  temp_ = g_pending_temp;
  return true;
}

SafeFile::Result SafeFile::commit(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Result::kFailed;
  bool written = write_all(fd_, bytes) && fchmod(fd_, mode_) == 0 && fsync(fd_) == 0;
  bool closed = close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed) {
    discard();
    return Result::kFailed;
  }
  return place();
}

SafeFile::Result SafeFile::place() {
  if (temp_.empty()) return Result::kFailed;
  int renamed = replace_ ? std::rename(temp_.c_str(), target_.c_str())
                         : renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(),
                                     RENAME_NOREPLACE);
  if (renamed != 0) {
    if (!replace_ && errno == EEXIST) return Result::kNameTaken;
    discard();
    return Result::kFailed;
  }
  temp_.clear();
  g_pending_temp[0] = '\0';
  sync_directory(directory_of(target_));
  return Result::kDone;
}
