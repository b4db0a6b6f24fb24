#include "quotefile/safe_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "pc/pc.h"

namespace {

constexpr const char* kHiddenPrefix = "/.korvanex-save-";

// The hidden temporary file's name, kept in static storage so a signal handler may remove it.
char g_pending_temp[PATH_MAX];
bool g_unnamed = true;

void set_pending(const std::string& path) {
  if (path.size() < sizeof g_pending_temp) std::strcpy(g_pending_temp, path.c_str());
}

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

unsigned default_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Links the unnamed file open at `from` (its /proc path) to `to`; refuses an existing `to`.
bool link_unnamed(const std::string& from, const std::string& to) {
  return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

void remove_pending_temp_file() {
  if (g_pending_temp[0] != '\0') unlink(g_pending_temp);
  g_pending_temp[0] = '\0';
}

void set_unnamed_temp_files(bool on) { g_unnamed = on; }

SafeFile::~SafeFile() { discard(); }

void SafeFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  fd_path_.clear();
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  g_pending_temp[0] = '\0';
}

bool SafeFile::create(const std::string& target, bool replace) {
  discard();
  // A hidden temporary name, should one come to exist, goes when a signal ends the program.
  pc::at_signal_exit(remove_pending_temp_file);
  replace_ = replace;
  target_ = target;
  mode_ = default_mode();
  owner_.reset();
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
    // A write-protected file stays as it is, although the directory would let a rename
    // replace it.
    int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return false;
    close(probe);
    mode_ = st.st_mode & 07777;
    owner_ = Owner{st.st_uid, st.st_gid};
  }
  std::string dir = directory_of(target_);
  return (g_unnamed && create_unnamed(dir)) || create_named(dir);
}

bool SafeFile::create_unnamed(const std::string& dir) {
  fd_ = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  // It is given a name through /proc, which must be there.
  fd_path_ = "/proc/self/fd/" + std::to_string(fd_);
  if (access(fd_path_.c_str(), F_OK) == 0) return true;
  close(fd_);
  fd_ = -1;
  fd_path_.clear();
  return false;
}

bool SafeFile::create_named(const std::string& dir) {
  std::string pattern = dir + kHiddenPrefix + "XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temp_ = pattern;
  set_pending(temp_);
  return true;
}

// The unnamed file under a hidden name of its own, to be renamed over the target.
bool SafeFile::name_hidden() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = directory_of(target_) + kHiddenPrefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    set_pending(name);
    if (link_unnamed(fd_path_, name)) {
      temp_ = name;
      fd_path_.clear();
      return true;
    }
    g_pending_temp[0] = '\0';
    if (errno != EEXIST) return false;
  }
  return false;
}

SafeFile::Result SafeFile::commit(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Result::kFailed;
  // The replaced file keeps its owner where we may set it; where we may not, the new file is
  // ours. Done before the mode, since a change of owner clears the set-id bits.
  if (owner_) {
    [[maybe_unused]] int kept = fchown(fd_, owner_->uid, owner_->gid);
  }
  if (!pc::dos_write_all(fd_, bytes) || fchmod(fd_, mode_) != 0 || fsync(fd_) != 0 ||
      (replace_ && !fd_path_.empty() && !name_hidden())) {
    discard();
    return Result::kFailed;
  }
  // A named file is closed (and its close checked) before it is put in place; an unnamed one
  // must stay open until it is linked.
  if (fd_path_.empty()) {
    bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
      discard();
      return Result::kFailed;
    }
  }
  return place();
}

SafeFile::Result SafeFile::place() {
  bool unnamed = !fd_path_.empty();
  if (!unnamed && temp_.empty()) return Result::kFailed;
  // A new name is claimed by a link or rename that refuses an existing one, free of races.
  bool placed = unnamed    ? link_unnamed(fd_path_, target_)
                : replace_ ? std::rename(temp_.c_str(), target_.c_str()) == 0
                           : renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(),
                                       RENAME_NOREPLACE) == 0;
  if (!placed) {
    if (!replace_ && errno == EEXIST) return Result::kNameTaken;
    discard();
    return Result::kFailed;
  }
  if (unnamed) {
    bool closed = close(fd_) == 0;
    fd_ = -1;
    fd_path_.clear();
    if (!closed) {
      unlink(target_.c_str());  // the name was ours a moment ago
      return Result::kFailed;
    }
  }
  temp_.clear();
  g_pending_temp[0] = '\0';
  sync_directory(directory_of(target_));
  return Result::kDone;
}
