#include "quotefile/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "pc/pc.h"
#include "pc/platform.h"

namespace {

// The hidden temporary file, as its folder's descriptor and its name, kept in static storage so
// a signal handler may remove it. The buffer is only written while nothing is published, and
// published whole: a handler sees nothing, or a complete name of a file that is ours, in a
// folder that stays open while it is published.
struct PendingFile {
  int dir;
  char name[NAME_MAX + 1];
};
PendingFile g_pending_buffer;
std::atomic<const PendingFile*> g_pending{nullptr};
static_assert(std::atomic<const PendingFile*>::is_always_lock_free);
bool g_unnamed = true;
std::optional<unsigned> g_umask;

int plain_openat(int dir, const char* path, int flags, mode_t mode) {
  return ::openat(dir, path, flags, mode);
}
int plain_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return pc::rename_at(from_dir, from, to_dir, to, flags);
}

constexpr SaveSystemCalls kPlainCalls = {plain_openat, plain_renameat2, ::linkat, ::fsync, ::flock};
SaveSystemCalls g_calls = kPlainCalls;

void publish_pending(int dir, const std::string& name) {
  g_pending.store(nullptr);
  if (name.size() >= sizeof g_pending_buffer.name) return;
  g_pending_buffer.dir = dir;
  std::memcpy(g_pending_buffer.name, name.c_str(), name.size() + 1);
  g_pending.store(&g_pending_buffer);
}

void clear_pending() { g_pending.store(nullptr); }

// The umask can only be read by setting it; it is read once.
unsigned default_mode() {
  if (!g_umask) {
    mode_t mask = umask(0);
    umask(mask);
    g_umask = static_cast<unsigned>(mask);
  }
  return 0666u & ~*g_umask;
}

// Renames `from` to the new name `to` in the folder open at `dir`, refusing an existing `to`
// (EEXIST). Where the file system has no such rename, a link refuses it as well, on every file
// system.
bool rename_to_new_name(int dir, const std::string& from, const std::string& to) {
  if (g_calls.renameat2(dir, from.c_str(), dir, to.c_str(), pc::kRenameNoReplace) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (g_calls.linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
  unlinkat(dir, from.c_str(),
           0);  // the file stays under `to`; a name left over goes with the leftovers
  return true;
}

// Links the unnamed file open at `from` (its /proc path) to `to` in the folder open at `dir`;
// refuses an existing `to`.
bool link_unnamed(const std::string& from, int dir, const std::string& to) {
  return g_calls.linkat(AT_FDCWD, from.c_str(), dir, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string random_hidden_name() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = kTempFilePrefix;
  for (std::size_t i = 0; i < kTempFileSuffixLength; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace

void remove_pending_temp_file() {
  const int saved = errno;
  if (const PendingFile* file = g_pending.exchange(nullptr)) unlinkat(file->dir, file->name, 0);
  errno = saved;
}

std::optional<std::string> claim_hidden_name(const std::function<std::string()>& next_name,
                                             const std::function<bool(const std::string&)>& link,
                                             int attempts, int dir) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name = next_name();
    if (link(name)) {
      publish_pending(dir, name);
      return name;
    }
    if (errno != EEXIST) return std::nullopt;  // EEXIST: the name is someone else's
  }
  return std::nullopt;
}

void set_unnamed_temp_files(bool on) { g_unnamed = on; }

SaveSystemCalls& save_calls() { return g_calls; }
void reset_save_calls() { g_calls = kPlainCalls; }

void reset_safe_file_state() {
  g_umask.reset();
  reset_save_calls();
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  fd_path_.clear();
  clear_pending();
  if (!temp_.empty()) folder_.remove(temp_);
  temp_.clear();
}

bool SafeFile::create(const std::string& target, bool replace, Links links) {
  discard();
  auto [dir, name] = split_path(target);
  HeldFolder folder;
  if (!folder.open(dir)) return false;
  return create(folder, name, replace, links);
}

bool SafeFile::create(const HeldFolder& folder, const std::string& name, bool replace,
                      Links links) {
  discard();
  folder_.close();
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return false;
  }
  folder_ = folder.duplicate();
  if (!folder_.is_open()) return false;
  name_ = name;
  // A hidden temporary name, should one come to exist, goes when a signal ends the program.
  pc::at_signal_exit(remove_pending_temp_file);
  replace_ = replace;
  const bool state_file = links == Links::kRefuse;
  mode_ = state_file ? 0600 : default_mode();
  owner_.reset();
  struct stat st {};
  if (state_file && folder_.stat(name_, st)) {
    // Our own file in our own directory: only its kind and owner are checked. A rename replaces
    // a link itself, never its target, but a link here is no file of ours and is refused, as is
    // another user's file.
    if (S_ISLNK(st.st_mode)) {
      errno = ELOOP;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    if (st.st_uid != geteuid()) {
      errno = EPERM;
      return false;
    }
  } else if (replace && folder_.stat(name_, st)) {
    // A link is written through: the file it points at is replaced, the link stays.
    if (S_ISLNK(st.st_mode) && (!follow_link() || !folder_.stat(name_, st))) return false;
    if (!S_ISREG(st.st_mode)) return false;
    // A write-protected file stays as it is, although the directory would let a rename
    // replace it: protected for everyone by its mode, root included, and for this user by
    // what the system lets it open.
    if ((st.st_mode & S_IWUSR) == 0) return false;
    int probe = folder_.open_file(name_, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (probe < 0) return false;
    close(probe);
    mode_ = st.st_mode & 07777;
    owner_ = Owner{st.st_uid, st.st_gid};
  }
  // A state directory is cleaned once a run by its owner, not at every write.
  if (!state_file) remove_stale_temp_files(folder_);
  if (!(g_unnamed && create_unnamed()) && !create_named()) return false;
  // Held while the file is ours, so that no other save takes it for a leftover. Where the file
  // system has no locks (ENOLCK) the file goes unheld: a cleanup there cannot lock a leftover
  // either and so removes none, and this one is young enough to be spared by age meanwhile.
  if (g_calls.flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
    discard();
    return false;
  }
  return true;
}

// The link name_ in folder_ replaced by the file it points at, in its own folder, which is held
// from now on. The file found by the resolved path must be the one the link leads to.
bool SafeFile::follow_link() {
  struct stat linked {};
  if (fstatat(folder_.fd(), name_.c_str(), &linked, 0) != 0) return false;
  // Resolved from the folder held, where /proc names it, else from the path it was opened by.
  std::string link = "/proc/self/fd/" + std::to_string(folder_.fd()) + "/" + name_;
  if (access("/proc/self/fd", F_OK) != 0) link = folder_.path() + "/" + name_;
  char resolved[PATH_MAX];
  if (realpath(link.c_str(), resolved) == nullptr) return false;
  auto [dir, name] = split_path(resolved);
  HeldFolder target;
  struct stat found {};
  if (!target.open(dir) || !target.stat(name, found)) return false;
  if (!same_file(found, linked)) {
    errno = ELOOP;
    return false;
  }
  folder_ = std::move(target);
  name_ = name;
  return true;
}

bool SafeFile::create_unnamed() {
  fd_ = g_calls.openat(folder_.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  // It is given a name through /proc, which must be there.
  fd_path_ = "/proc/self/fd/" + std::to_string(fd_);
  if (access(fd_path_.c_str(), F_OK) == 0) return true;
  close(fd_);
  fd_ = -1;
  fd_path_.clear();
  return false;
}

bool SafeFile::create_named() {
  int fd = -1;
  auto name = claim_hidden_name(
      random_hidden_name,
      [&](const std::string& candidate) {
        fd = g_calls.openat(folder_.fd(), candidate.c_str(),
                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0;
      },
      100, folder_.fd());
  if (!name) return false;
  fd_ = fd;
  temp_ = *name;
  return true;
}

// The unnamed file under a hidden name of its own, to be renamed over the target.
bool SafeFile::name_hidden() {
  auto name = claim_hidden_name(
      random_hidden_name,
      [&](const std::string& candidate) { return link_unnamed(fd_path_, folder_.fd(), candidate); },
      100, folder_.fd());
  if (!name) return false;
  temp_ = *name;
  fd_path_.clear();
  return true;
}

SafeFile::Result SafeFile::commit(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Result::kFailed;
  // The replaced file keeps its owner where we may set it; where we may not, the new file is
  // ours. Done before the mode, since a change of owner clears the set-id bits.
  if (owner_) {
    [[maybe_unused]] int kept = fchown(fd_, owner_->uid, owner_->gid);
  }
  if (!pc::dos_write_all(fd_, bytes) || fchmod(fd_, mode_) != 0 || g_calls.fsync(fd_) != 0 ||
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

SafeFile::Result SafeFile::place_at(const std::string& name) {
  if (!is_plain_name(name)) {
    discard();
    errno = EINVAL;
    return Result::kFailed;
  }
  name_ = name;
  return place();
}

SafeFile::Result SafeFile::place() {
  bool unnamed = !fd_path_.empty();
  if (!unnamed && temp_.empty()) return Result::kFailed;
  // Where files last only in a store of the console's own, they go there first: refused there,
  // nothing changes here either.
  const std::string in_folder = folder_.path() + "/";
  switch (pc::store_file(unnamed ? fd_path_ : in_folder + temp_, in_folder + name_, replace_)) {
    case pc::FileStore::kStored:
      break;
    case pc::FileStore::kNameTaken:
      errno = EEXIST;
      return Result::kNameTaken;
    case pc::FileStore::kFailed:
      discard();
      return Result::kFailed;
  }
  const int dir = folder_.fd();
  // A new name is claimed by a link or rename that refuses an existing one, free of races.
  bool placed = unnamed    ? link_unnamed(fd_path_, dir, name_)
                : replace_ ? renameat(dir, temp_.c_str(), dir, name_.c_str()) == 0
                           : rename_to_new_name(dir, temp_, name_);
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
      folder_.remove(name_);  // the name was ours a moment ago
      return Result::kFailed;
    }
  }
  clear_pending();
  temp_.clear();
  // In place, but perhaps not for long: a power loss could still take the new name away.
  return folder_.sync() ? Result::kDone : Result::kUnsynced;
}
