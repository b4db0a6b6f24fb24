/*
 * Holds folders open as descriptors, so that work on the files in them goes through the folder
 * opened and not through a path looked up anew. A folder is opened either as named or as a private
 * one, which is made when missing and checked for its owner and write permissions once open. A
 * private path of several parts is walked one folder at a time, each opened relative to the one
 * before. Names used inside a held folder must be single plain names, and others fail with EINVAL.
 * Since callers learn the cause from errno, it is saved across clean-up calls that could change
 * it.
 */
#include "quotefile/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "quotefile/safe_file.h"

namespace {

// Access for the owner alone; the process's umask can take permissions away from this but not add
// any.
constexpr mode_t kPrivateFolderMode = 0700;

// A folder opened for reading where it may be, else (write and search but no read permission)
// as a bare path, which still serves every call relative to it.
int open_folder(int at, const std::string& name, int extra_flags, bool& readable) {
  readable = true;
  int fd =
      save_calls().openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags, 0);
#ifdef O_PATH
  // Only a refused permission is tried again. Other errors go back as they are, since open_private
  // tests for ENOENT to know that a folder is missing.
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = save_calls().openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | extra_flags, 0);
  }
#endif
  return fd;
}

std::string joined(const std::string& dir, const std::string& name) {
  // The root already ends in a slash: "/" and "a" give "/a", not "//a".
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Why the open folder `fd` is no folder of this user's own, or kNone.
HeldFolder::Refusal private_folder_problem(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return HeldFolder::Refusal::kUnreachable;
  if (!S_ISDIR(st.st_mode)) return HeldFolder::Refusal::kNotAFolder;
  if (st.st_uid != geteuid()) return HeldFolder::Refusal::kForeign;
  // Only write permission for group or others refuses the folder: mode 0755 passes, 0775 does not.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return HeldFolder::Refusal::kOpenToOthers;
  return HeldFolder::Refusal::kNone;
}

}  // namespace

// The explicit length 2 keeps the NUL in the searched set. A name holding a NUL would be cut short
// by c_str() and reach another file than the one meant.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// "a/b" gives "a" and "b", "/a" gives "/" and "a", and "a" gives "." and "a". A path ending in a
// slash gives an empty name, which is_plain_name refuses.
std::pair<std::string, std::string> split_path(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(other.fd_), readable_(other.readable_), path_(std::move(other.path_)) {
  // The descriptor has one owner; left in `other`, it could be closed twice.
  other.fd_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  // Assigning a folder to itself would otherwise close the very descriptor it should keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    readable_ = other.readable_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void HeldFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  readable_ = false;
  path_.clear();
}

bool HeldFolder::open(const std::string& path) {
  // The old folder is let go first, so after a failure this object holds nothing.
  close();
  bool readable = false;
  int fd = open_folder(AT_FDCWD, path, 0, readable);
  if (fd < 0) return false;
  fd_ = fd;
  readable_ = readable;
  path_ = path;
  return true;
}

HeldFolder::Refusal HeldFolder::open_private(const HeldFolder& parent, const std::string& name) {
  close();
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return Refusal::kUnreachable;
  }
  bool readable = false;
  // O_NOFOLLOW refuses a link in the place of the folder itself.
  int fd = open_folder(parent.fd_, name, O_NOFOLLOW, readable);
  if (fd < 0 && errno == ENOENT) {
    // EEXIST means that something else made the name since the first try; the second open takes it
    // and the checks below apply to it as to any other.
    if (mkdirat(parent.fd_, name.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
      return Refusal::kCannotMake;
    fd = open_folder(parent.fd_, name, O_NOFOLLOW, readable);
  }
  if (fd < 0) {
    // The name is looked at only to tell a link or a file from other failures. That call may
    // change errno, so the error of the open is put back for kUnreachable.
    const int error = errno;
    struct stat st {};
    if (fstatat(parent.fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return Refusal::kLink;
      if (!S_ISDIR(st.st_mode)) return Refusal::kNotAFolder;
    }
    errno = error;
    return Refusal::kUnreachable;
  }
  // Checked on the folder opened, not on a name that may stand for another by now.
  if (Refusal refusal = private_folder_problem(fd); refusal != Refusal::kNone) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return refusal;
  }
  fd_ = fd;
  readable_ = readable;
  path_ = joined(parent.path_, name);
  return Refusal::kNone;
}

HeldFolder::Refusal HeldFolder::open_private(const std::string& path) {
  close();
  std::vector<std::string> parts;
  // Empty parts are dropped, so "a//b/" gives "a" and "b".
  for (std::size_t at = 0; at < path.size();) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  // The last part must name a folder that can be made and checked, which "." and ".." do not.
  if (parts.empty() || parts.back() == "." || parts.back() == "..") {
    errno = EINVAL;
    return Refusal::kUnreachable;
  }
  HeldFolder at;
  if (!at.open(path.front() == '/' ? "/" : ".")) return Refusal::kUnreachable;
  // Once a folder on the way had to be made, every one below it is ours to make and check.
  bool making = false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    HeldFolder next;
    if (!making) {
      bool readable = false;
      // Folders already there on the way are opened with links followed and without the owner
      // check. For "/x/a/b" with "a" missing, "/x" is only opened, while "a" and "b" are made and
      // checked.
      int fd = open_folder(at.fd_, parts[i], 0, readable);
      if (fd >= 0) {
        next.fd_ = fd;
        next.readable_ = readable;
        next.path_ = joined(at.path_, parts[i]);
        at = std::move(next);
        continue;
      }
      if (errno != ENOENT) return Refusal::kUnreachable;
      making = true;
    }
    if (Refusal refusal = next.open_private(at, parts[i]); refusal != Refusal::kNone)
      return refusal;
    // The move closes the parent, which is no longer needed once its child is open.
    at = std::move(next);
  }
  Refusal refusal = open_private(at, parts.back());
  // The walk builds a path such as "./a/b" for "a/b"; the caller's own spelling replaces it.
  if (refusal == Refusal::kNone) path_ = path;
  return refusal;
}

HeldFolder HeldFolder::duplicate() const {
  HeldFolder copy;
  if (fd_ < 0) return copy;
  // The copy has its own descriptor, closed apart from this one. When none can be had, the copy
  // comes back empty with errno set.
  copy.fd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy.fd_ < 0) return copy;
  copy.readable_ = readable_;
  copy.path_ = path_;
  return copy;
}

int HeldFolder::open_file(const std::string& name, int flags, mode_t mode) const {
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return -1;
  }
  // A link under this name is refused, not followed, whatever flags the caller gives.
  return ::openat(fd_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool HeldFolder::stat(const std::string& name, struct stat& st) const {
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return false;
  }
  return fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HeldFolder::remove(const std::string& name) const {
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return false;
  }
  // With flags 0 this removes files and links, not folders.
  return unlinkat(fd_, name.c_str(), 0) == 0;
}

bool HeldFolder::rename(const std::string& name, const HeldFolder& to,
                        const std::string& to_name) const {
  if (!is_plain_name(name) || !is_plain_name(to_name)) {
    errno = EINVAL;
    return false;
  }
  // A file already at `to_name` is replaced in one step; both folders must be on the same file
  // system.
  return renameat(fd_, name.c_str(), to.fd_, to_name.c_str()) == 0;
}

std::optional<std::vector<std::string>> HeldFolder::names() const {
  // Reading moves a descriptor's position and closedir closes it, so a fresh one is opened and fd_
  // stays as it was. This needs read permission, so a folder held only as a path gives nothing.
  int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return std::nullopt;
  }
  std::vector<std::string> out;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      out.emplace_back(e->d_name);
  closedir(d);
  return out;
}

bool HeldFolder::sync() const {
  // A descriptor opened with O_PATH cannot be synced, so such a folder counts as done. So does
  // EINVAL, the answer where syncing a folder is not supported.
  if (!readable_) return true;
  return save_calls().fsync(fd_) == 0 || errno == EINVAL;
}
