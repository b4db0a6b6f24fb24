// A small collection of fortune entries for the made-puzzle tests, and a scratch folder to put
// them in.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace puzzlemaker_test {

// A fixture collection: three entries that qualify, one of each reason to refuse.
inline const std::string kTwain =
    "The man who does not read good books has no advantage over the man\n"
    "who cannot read them.\n"
    "\t\t-- Mark Twain, \"Pudd'nhead\n"
    "\t\t   Wilson's Calendar\"\n";
inline const std::string kGeis =
    "Ten years of rejection slips is nature's way of telling you to stop writing.\n"
    "\t\t-- R. Geis\n";
// Typographic quotes, a dash, a no-break space and an ellipsis, in UTF-8.
inline const std::string kEliot =
    "It\u2019s \u201Cnever\u201D too late\u2014to be what you\u00A0might have been\u2026 truly.\n"
    "\t-- George Eliot\n";
inline const std::string kBackspaced =
    "This is the ____\b\b\b\bLAST time I take travel suggestions from Ray Bradbury!\n"
    "\t\t-- Anonymous\n";
inline const std::string kUnsigned =
    "Fools rush in -- and get the best seats in the house, as always.\n";
inline const std::string kBrief = "Brevity is the soul of wit.\n\t\t-- Shakespeare\n";
inline const std::string kLong = [] {
  std::string s;
  for (int i = 0; i < 8; ++i)
    s += "All work and no play makes Jack a dull boy, all day long and on.\n";
  return s + "\t\t-- Jack\n";
}();

inline std::string file_of(const std::vector<std::string>& entries) {
  std::string s;
  for (const std::string& e : entries) s += e + "%\n";
  return s;
}

class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/korvanex-maker-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace puzzlemaker_test
