// Writing a file without ever losing the one it replaces: the bytes go to a temporary file in the
// same directory, which is flushed and put in place only when complete. Where the file system
// allows, the temporary file has no name until then, so however the program ends meanwhile
// nothing is left behind; elsewhere it is a hidden name that no quote file search takes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// The system calls a save makes where a file system may answer unusually; tests put failing
// ones in their place.
struct SaveSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*renameat2)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
  int (*link)(const char* from, const char* to);
  int (*fsync)(int fd);
  int (*flock)(int fd, int operation);
};
SaveSystemCalls& save_calls();
void reset_save_calls();

class SafeFile {
 public:
  enum class Result { kDone, kFailed, kNameTaken };
  // What an existing target that is a symbolic link means: a quote file's link is written
  // through; a state file is never followed.
  enum class Links { kWriteThrough, kRefuse };

  SafeFile() = default;
  ~SafeFile();  // removes the temporary file unless it was put in place
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Prepares to write `target`: checks that an existing target is a writable regular file
  // (through a symbolic link to its own target, unless links are refused) and creates the
  // temporary file. False when the file cannot be written, errno telling why (ELOOP for a
  // refused link, EPERM for a state file of another user). With `replace` false the target must
  // be a new name. A state file is made with mode 0600.
  bool create(const std::string& target, bool replace, Links links = Links::kWriteThrough);

  // Writes, flushes and puts the file in place. kNameTaken when `replace` was false and the name
  // has been taken meanwhile: nothing is replaced then, and the written file waits for place_at.
  Result commit(std::span<const std::uint8_t> bytes);
  // After kNameTaken: the written file put in place under another new name.
  Result place_at(const std::string& target) {
    target_ = target;
    return place();
  }

 private:
  bool create_unnamed(const std::string& dir);
  bool create_named(const std::string& dir);
  bool name_hidden();
  Result place();
  void discard();

  std::string target_;
  std::string temp_;     // the hidden name, while the temporary file has one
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

// Removes from `dir` the hidden temporary files that saves ended from outside (killed, or the
// machine stopped) left behind: regular files of the name pattern, owned by this user, unchanged
// for over a minute and held by no save (a file that cannot be locked stays). The first create()
// in a directory does this for it, once a run.
void remove_stale_temp_files(const std::string& dir);

// Removes the hidden temporary file of a save that is under way; async-signal-safe, for the
// console to call when the program is ended from outside.
void remove_pending_temp_file();

// Puts a written file under the first of up to `attempts` hidden names from `next_name` that
// `link` can claim (`link` refuses a taken name with EEXIST). Only a name that is ours is left
// for remove_pending_temp_file; nothing when no name could be claimed.
std::optional<std::string> claim_hidden_name(const std::function<std::string()>& next_name,
                                             const std::function<bool(const std::string&)>& link,
                                             int attempts = 100);

// Whether temporary files start without a name where the file system allows it (the default).
// Tests turn it off to exercise the hidden names that other file systems need.
void set_unnamed_temp_files(bool on);

// The once-a-run work of saving forgotten (the directories cleaned, the umask), for tests.
void reset_safe_file_state();
