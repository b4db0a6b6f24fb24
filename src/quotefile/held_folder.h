// A folder opened once and held open: whatever is later made, replaced, renamed or removed in it
// goes through its descriptor, relative to the folder itself. A folder renamed away or swapped for
// a link after it was opened is not reached by those writes, however its path reads by then.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class HeldFolder {
 public:
  // Why a folder of this user's own was refused.
  enum class Refusal {
    kNone,
    kUnreachable,  // it, or a folder on the way, cannot be opened (errno tells why)
    kCannotMake,   // it, or a folder on the way, is missing and cannot be made (errno)
    kLink,
    kNotAFolder,
    kForeign,       // another user's
    kOpenToOthers,  // writable by its group or by others
  };

  HeldFolder() = default;
  ~HeldFolder() { close(); }
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The folder `path` names now, links on the way followed: a folder the person chose (the
  // current directory, the folder of a quote file). False, errno set, when it cannot be opened.
  bool open(const std::string& path);

  // `path` as a folder of this user's own (a state folder): each missing folder on the way is
  // made with mode 0700. Folders that exist on the way are followed as the path names them; every
  // folder made, and the last one, are opened without following a link, and the last one must
  // be a real folder of this user that no one else may write to.
  Refusal open_private(const std::string& path);
  // The same for `name` inside `parent`.
  Refusal open_private(const HeldFolder& parent, const std::string& name);

  // Another descriptor of the same folder, held as long as the copy lives.
  HeldFolder duplicate() const;
  void close();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The path it was opened by, for messages; what it names may have changed since.
  const std::string& path() const { return path_; }

  // Entries named relative to the folder; a name is one path component (no slash). Links are
  // never followed at the name.
  // A file opened with `flags` (O_NOFOLLOW and O_CLOEXEC added); -1, errno set, on failure.
  int open_file(const std::string& name, int flags, mode_t mode = 0) const;
  bool stat(const std::string& name, struct stat& st) const;
  bool remove(const std::string& name) const;
  // `name` renamed to `to_name` in `to` (which may be this folder), replacing what is there.
  bool rename(const std::string& name, const HeldFolder& to, const std::string& to_name) const;
  // The names of the folder's entries but . and ..; nothing (errno set) when it cannot be read.
  std::optional<std::vector<std::string>> names() const;

  // The folder's entries made durable. True as well where this folder cannot be synced at all:
  // it could not be opened for reading, or its file system syncs no folders (EINVAL).
  bool sync() const;

 private:
  int fd_ = -1;
  bool readable_ = false;  // opened for reading, not as a bare path: it can be listed and synced
  std::string path_;
};

// Whether `name` is a single path component that names an entry of a folder.
bool is_plain_name(const std::string& name);
// The folder part of `path` ("." for a plain name, "/" at the root) and the name in it.
std::pair<std::string, std::string> split_path(const std::string& path);
