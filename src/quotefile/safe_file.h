// Writing a file without ever losing the one it replaces: the bytes go to a temporary file in the
// same directory, which is flushed and put in place only when complete. Where the file system
// allows, the temporary file has no name until then, so however the program ends meanwhile
// nothing is left behind; elsewhere it is a hidden name that no quote file search takes. The
// directory is opened once, when the file is prepared, and everything after goes through it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "quotefile/held_folder.h"

// The system calls a save makes where a file system may answer unusually; tests put failing
// ones in their place.
struct SaveSystemCalls {
  int (*openat)(int dir, const char* path, int flags, mode_t mode);
  int (*renameat2)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*fsync)(int fd);
  int (*flock)(int fd, int operation);
};
SaveSystemCalls& save_calls();
void reset_save_calls();

class SafeFile {
 public:
  // kUnsynced: the file is in place under its name, complete, but its folder could not be
  // synced, so a power loss may still take the new name away.
  enum class Result { kDone, kFailed, kNameTaken, kUnsynced };
  // What an existing target that is a symbolic link means: a quote file's link is written
  // through; a state file is never followed.
  enum class Links { kWriteThrough, kRefuse };

  SafeFile() = default;
  ~SafeFile();  // removes the temporary file unless it was put in place
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Prepares to write `name` in `folder`, which the save holds (a descriptor of its own) until
  // it ends: checks that an existing file of that name is a writable regular file (through a
  // symbolic link to its own target, whose folder is then held instead, unless links are
  // refused) and creates the temporary file. False when the file cannot be written, errno telling
  // why (ELOOP for a refused link, EPERM for a state file of another user, EINVAL for a name that
  // is not a single path component). With `replace` false the name must be new. A state file is
  // made with mode 0600.
  bool create(const HeldFolder& folder, const std::string& name, bool replace,
              Links links = Links::kWriteThrough);
  // The same for the path `target`, its folder opened here.
  bool create(const std::string& target, bool replace, Links links = Links::kWriteThrough);

  // Writes, flushes and puts the file in place. kNameTaken when `replace` was false and the name
  // has been taken meanwhile: nothing is replaced then, and the written file waits for place_at.
  Result commit(std::span<const std::uint8_t> bytes);
  // After kNameTaken: the written file put in place under another new name in the same folder.
  Result place_at(const std::string& name);

 private:
  bool follow_link();
  bool create_unnamed();
  bool create_named();
  bool name_hidden();
  Result place();
  void discard();

  HeldFolder folder_;
  std::string name_;     // in folder_
  std::string temp_;     // the hidden name in folder_, while the temporary file has one
  std::string fd_path_;  // the unnamed file as a path to link from
  bool replace_ = false;
  unsigned mode_ = 0666;
  struct Owner {
    unsigned uid, gid;
  };
  std::optional<Owner> owner_;
  int fd_ = -1;
};

// Hidden temporary files are named this prefix and six letters or digits.
constexpr const char* kTempFilePrefix = ".korvanex-save-";
constexpr std::size_t kTempFileSuffixLength = 6;

// Removes from `folder` the hidden temporary files that saves ended from outside (killed, or the
// machine stopped) left behind: regular files of the name pattern, owned by this user, unchanged
// for over a minute and held by no save (a file that cannot be locked stays). Each create() of a
// quote file does this for its folder.
void remove_stale_temp_files(const HeldFolder& folder);
void remove_stale_temp_files(const std::string& dir);

// Removes the hidden temporary file of a save that is under way; async-signal-safe, for the
// console to call when the program is ended from outside.
void remove_pending_temp_file();

// Puts a written file under the first of up to `attempts` hidden names from `next_name` that
// `link` can claim in the folder open at `dir` (`link` refuses a taken name with EEXIST). Only a
// name that is ours is left for remove_pending_temp_file; nothing when no name could be claimed.
std::optional<std::string> claim_hidden_name(const std::function<std::string()>& next_name,
                                             const std::function<bool(const std::string&)>& link,
                                             int attempts = 100, int dir = AT_FDCWD);

// Whether temporary files start without a name where the file system allows it (the default).
// Tests turn it off to exercise the hidden names that other file systems need.
void set_unnamed_temp_files(bool on);

// The once-a-run work of saving forgotten (the directories cleaned, the umask), for tests.
void reset_safe_file_state();
