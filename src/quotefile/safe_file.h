// Writing a file without ever losing the one it replaces: the bytes go to a hidden temporary
// file in the same directory, which is flushed and renamed over the target only when complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class SafeFile {
 public:
  enum class Result { kDone, kFailed, kNameTaken };

  SafeFile() = default;
  ~SafeFile();  // removes the temporary file unless it was committed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Prepares to write `target`: checks that an existing target is a writable regular file
  // (through a symbolic link to its own target) and creates the temporary file. False when the
  // file cannot be written.
  bool create(const std::string& target, bool replace);

  // Writes, flushes and renames. kNameTaken when `replace` was false and the name has been taken
  // meanwhile: nothing is replaced then, and the written file waits for place_at.
  Result commit(std::span<const std::uint8_t> bytes);
  // After kNameTaken: the written file renamed to another new name.
  Result place_at(const std::string& target) {
    target_ = target;
    return place();
  }

 private:
  Result place();
  void discard();
  std::string target_;
  std::string temp_;
  bool replace_ = false;
  unsigned mode_ = 0666;
  int fd_ = -1;
};

// Removes a temporary file left by a save that is under way; async-signal-safe, for the
// console to call when the program is ended from outside.
void remove_pending_temp_file();
