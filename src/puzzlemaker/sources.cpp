// The files of a collection and the entries of a fortune file.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "lines/line_reader.h"
#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Debian keeps the offensive fortunes in off/; some files beside the others link there.
bool links_into_off(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return false;
  // Resolves the whole chain of links, so a link to another link into off/ is found too.
  const fs::path target = fs::canonical(file, ec);
  if (ec) return true;  // a dangling link is nothing to read either
  return target.parent_path().filename() == "off";
}

std::vector<fs::path> fortune_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error-code forms throw nothing: a folder that cannot be opened gives an empty list, and an
  // error on the way ends the walk with the files found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    const std::string name = file.filename().string();
    if (name.empty() || name[0] == '.' || ends_with(name, ".dat") || ends_with(name, ".u8"))
      continue;
    // Kept apart from `ec`, which the loop tests: a file whose type cannot be read is skipped
    // without ending the walk.
    std::error_code type_ec;
    if (links_into_off(file) || !fs::is_regular_file(file, type_ec)) continue;
    files.push_back(file);
  }
  // A directory is walked in no promised order, so sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

bool is_blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::vector<fs::path> collection_files(const std::optional<fs::path>& user,
                                       const fs::path& fortunes) {
  if (!user) return fortune_files(fortunes);
  std::error_code ec;
  if (fs::is_directory(*user, ec)) return fortune_files(*user);
  // A path that is not a folder is returned without a check that it exists; for_each_entry reports
  // a file that will not open.
  return {*user};
}

bool for_each_entry(const fs::path& file, const std::function<void(std::string_view entry)>& each) {
  lines::LineReader reader;
  if (!reader.open(file.string())) return false;
  std::string entry;
  auto end_line = [&](std::string_view line) {
    // The second form ends an entry in a file with CRLF line ends.
    if (line == "%" || line == "%\r") {
      if (!is_blank(entry)) each(entry);
      // The buffer is used again for the next entry, so the view given to `each` holds only during
      // that call.
      entry.clear();
    } else {
      entry += line;
      entry += '\n';
    }
  };
  while (reader.read(kBlockBytes, end_line)) {
  }
  // The last entry need not be closed by a `%` line.
  if (!is_blank(entry)) each(entry);
  // Entries are handed over as they are read, so `each` may have been called even when this
  // returns false.
  return !reader.failed();
}

}  // namespace puzzlemaker
