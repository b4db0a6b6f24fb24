#include "quotefile/safe_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "pc/pc.h"

namespace {

// The hidden temporary file's name, kept in static storage so a signal handler may remove it.
// The buffer is only written while no name is published, and published whole: a handler sees
// nothing, or a complete name of a file that is ours.
char g_pending_buffer[PATH_MAX];
std::atomic<const char*> g_pending{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);
bool g_unnamed = true;
std::optional<unsigned> g_umask;

int plain_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int plain_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return ::renameat2(from_dir, from, to_dir, to, flags);
}

constexpr SaveSystemCalls kPlainCalls = {plain_open, plain_renameat2, ::link, ::fsync, ::flock};
SaveSystemCalls g_calls = kPlainCalls;

void publish_pending(const std::string& path) {
  g_pending.store(nullptr);
  if (path.size() >= sizeof g_pending_buffer) return;
  std::memcpy(g_pending_buffer, path.c_str(), path.size() + 1);
  g_pending.store(g_pending_buffer);
}

void clear_pending() { g_pending.store(nullptr); }

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The umask can only be read by setting it; it is read once.
unsigned default_mode() {
  if (!g_umask) {
    mode_t mask = umask(0);
    umask(mask);
    g_umask = static_cast<unsigned>(mask);
  }
  return 0666u & ~*g_umask;
}

// The new name made durable. A directory that cannot be opened for reading cannot be synced
// by us at all, and some file systems offer no sync of directories (EINVAL): neither is a
// failure of this save. Any other failure is.
bool sync_directory(const std::string& dir) {
  int fd = g_calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno == EACCES;
  bool synced = g_calls.fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

// Renames `from` to the new name `to`, refusing an existing `to` (EEXIST). Where the file
// system has no such rename, a link refuses it as well, on every file system.
bool rename_to_new_name(const std::string& from, const std::string& to) {
  if (g_calls.renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (g_calls.link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());  // the file stays under `to`; a name left over goes with the leftovers
  return true;
}

// Links the unnamed file open at `from` (its /proc path) to `to`; refuses an existing `to`.
bool link_unnamed(const std::string& from, const std::string& to) {
  return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

void remove_pending_temp_file() {
  const int saved = errno;
  if (const char* path = g_pending.exchange(nullptr)) unlink(path);
  errno = saved;
}

std::optional<std::string> claim_hidden_name(const std::function<std::string()>& next_name,
                                             const std::function<bool(const std::string&)>& link,
                                             int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name = next_name();
    if (link(name)) {
      publish_pending(name);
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
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  clear_pending();
}

bool SafeFile::create(const std::string& target, bool replace, Links links) {
  discard();
  // A hidden temporary name, should one come to exist, goes when a signal ends the program.
  pc::at_signal_exit(remove_pending_temp_file);
  replace_ = replace;
  target_ = target;
  const bool state_file = links == Links::kRefuse;
  mode_ = state_file ? 0600 : default_mode();
  owner_.reset();
  struct stat st {};
  if (state_file && lstat(target.c_str(), &st) == 0) {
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
  } else if (replace && lstat(target.c_str(), &st) == 0) {
    // A link is written through: the file it points at is replaced, the link stays.
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(target.c_str(), resolved) == nullptr) return false;
      target_ = resolved;
      if (stat(target_.c_str(), &st) != 0) return false;
    }
    if (!S_ISREG(st.st_mode)) return false;
    // A write-protected file stays as it is, although the directory would let a rename
    // replace it: protected for everyone by its mode, root included, and for this user by
    // what the system lets it open.
    if ((st.st_mode & S_IWUSR) == 0) return false;
    int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return false;
    close(probe);
    mode_ = st.st_mode & 07777;
    owner_ = Owner{st.st_uid, st.st_gid};
  }
  std::string dir = directory_of(target_);
  // A state directory is cleaned once a run by its owner, not at every write.
  if (!state_file) remove_stale_temp_files(dir);
  if (!(g_unnamed && create_unnamed(dir)) && !create_named(dir)) return false;
  // Held while the file is ours, so that no other save takes it for a leftover. Where the file
  // system has no locks (ENOLCK) the file goes unheld: a cleanup there cannot lock a leftover
  // either and so removes none, and this one is young enough to be spared by age meanwhile.
  if (g_calls.flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
    discard();
    return false;
  }
  return true;
}

bool SafeFile::create_unnamed(const std::string& dir) {
  fd_ = g_calls.open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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
  std::string pattern = dir + "/" + kTempFilePrefix + "XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temp_ = pattern;
  publish_pending(temp_);
  return true;
}

// The unnamed file under a hidden name of its own, to be renamed over the target.
bool SafeFile::name_hidden() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string prefix = directory_of(target_) + "/" + kTempFilePrefix;
  auto name = claim_hidden_name(
      [&] {
        std::string candidate = prefix;
        for (std::size_t i = 0; i < kTempFileSuffixLength; ++i) candidate += kLetters[pick(random)];
        return candidate;
      },
      [&](const std::string& candidate) { return link_unnamed(fd_path_, candidate); });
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

SafeFile::Result SafeFile::place() {
  bool unnamed = !fd_path_.empty();
  if (!unnamed && temp_.empty()) return Result::kFailed;
  // Where files last only in a store of the console's own, they go there first: refused there,
  // nothing changes here either.
  switch (pc::store_file(unnamed ? fd_path_ : temp_, target_, replace_)) {
    case pc::FileStore::kStored:
      break;
    case pc::FileStore::kNameTaken:
      errno = EEXIST;
      return Result::kNameTaken;
    case pc::FileStore::kFailed:
      discard();
      return Result::kFailed;
  }
  // A new name is claimed by a link or rename that refuses an existing one, free of races.
  bool placed = unnamed    ? link_unnamed(fd_path_, target_)
                : replace_ ? std::rename(temp_.c_str(), target_.c_str()) == 0
                           : rename_to_new_name(temp_, target_);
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
  clear_pending();
  // In place, but perhaps not for long: a power loss could still take the new name away.
  return sync_directory(directory_of(target_)) ? Result::kDone : Result::kFailed;
}
