// Helpers for the quote file tests: file images, files on disk, and running a case as an
// unprivileged user.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "quotefile/quotefile.h"

namespace quotefile_test {

// The 611 bytes of a quote file: the description padded to 58, the mark, then eight rows of 69,
// each the margin space and the line's text padded with spaces.
inline std::string quote_file(const std::string& description,
                              const std::vector<std::string>& lines = {}) {
  std::string image = description;
  image.resize(kDescLength, ' ');
  image += static_cast<char>(kEndOfDesc);
  for (std::size_t r = 0; r < kQuoteRows; ++r) {
    std::string row = " " + (r < lines.size() ? lines[r] : std::string());
    row.resize(kRowLength, ' ');
    image += row;
  }
  return image;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Row r of the quote buffer, columns 0 to 68, and the description, as strings.
inline std::string row_text(int r) { return std::string(quote[r], kRowLength); }
inline std::string desc_text() { return std::string(desc, kDescLength); }

// Names in the directory that a save left behind by mistake: its hidden temporary files.
inline std::vector<std::string> temp_files(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".korvanex-save"))
      found.push_back(entry.path().filename());
  return found;
}

// Root ignores permission bits: a permission case runs in a forked child that has dropped to
// an unprivileged user (when the tests run as root), and its result comes back as the exit status.
// The child shares nothing with the test afterwards, so checks on disk are made by the caller.
inline int run_unprivileged(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(100);
    int result = 101;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// umask for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace quotefile_test
