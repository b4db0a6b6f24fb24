// The numbered quote files of a directory, with their descriptions, for a listing.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "quotefile/quotefile.h"

namespace {

constexpr std::string_view kPrefix = "KORVANEX.";

// The number of a quote file name, ignoring case; -1 for any other name.
int quote_number(const char* name) {
  if (std::strlen(name) != kPrefix.size() + 3 ||
      strncasecmp(name, kPrefix.data(), kPrefix.size()) != 0)
    return -1;
  int number = 0;
  for (const char* p = name + kPrefix.size(); *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    number = number * 10 + (*p - '0');
  }
  return number;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

std::string trimmed(const char* text) {
  std::string s = text;
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

bool list_quote_files(const std::string& dir, std::vector<QuoteFileEntry>& entries) {
  entries.clear();
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return false;
  while (dirent* e = readdir(d.get())) {
    int number = quote_number(e->d_name);
    if (number >= 0) entries.push_back({number, e->d_name, false, {}});
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });

  for (QuoteFileEntry& entry : entries) {
    cryptoquote::Puzzle scratch;  // the puzzle in memory is not touched
    std::string why;
    int result = read_quote_file(dir + "/" + entry.name, scratch, why);
    entry.loads = result == kLoaded;
    // Which check failed is more than a listing line has room for.
    entry.text = entry.loads                ? trimmed(scratch.desc)
                 : result == kNotAQuoteFile ? "not a quote file"
                                            : why;
  }
  return true;
}
