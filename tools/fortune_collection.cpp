// Builds the web edition's collection of quotations from the fortune files: only the entries
// that make a puzzle, each as its text on one line and its attribution on the next, in the
// fortune files' own format; and the licence notice that goes with them, from the packages'
// copyright files.
//
//   korvanex_collection [--fortunes DIR] [--copyright FILE]... COLLECTION NOTICE
#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "puzzlemaker/puzzlemaker.h"

namespace fs = std::filesystem;

namespace {

// Debian's fortune packages put their copyright files here.
const char* const kCopyrightFiles[] = {"/usr/share/doc/fortunes-min/copyright",
                                       "/usr/share/doc/fortunes/copyright"};

int usage() {
  std::cerr << "usage: korvanex_collection [--fortunes DIR] [--copyright FILE]... COLLECTION "
               "NOTICE\n";
  return 2;
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder = puzzlemaker::kFortuneFolder;
  std::vector<fs::path> copyrights;
  std::vector<std::string> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--fortunes" || arg == "--copyright") && i + 1 < argc) {
      if (arg == "--fortunes")
        folder = argv[++i];
      else
        copyrights.emplace_back(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      outputs.push_back(arg);
    }
  }
  if (outputs.size() != 2) return usage();
  if (copyrights.empty())
    for (const char* c : kCopyrightFiles)
      if (fs::exists(c)) copyrights.emplace_back(c);

  const std::vector<fs::path> files = puzzlemaker::collection_files(std::nullopt, folder);
  if (files.empty()) {
    std::cerr << "korvanex_collection: no fortune files in " << folder.string()
              << " (apt install fortunes-min fortunes)\n";
    return 1;
  }
  std::ofstream out(outputs[0], std::ios::binary);
  std::set<std::string> written;
  std::vector<std::string> names;
  std::size_t read = 0;
  for (const fs::path& file : files) {
    std::size_t taken_here = 0;
    puzzlemaker::for_each_entry(file, [&](std::string_view entry) {
      ++read;
      const auto taken = puzzlemaker::to_quotation(entry);
      const auto* q = std::get_if<puzzlemaker::Quotation>(&taken);
      if (!q) return;
      const std::string text = puzzlemaker::fortune_entry(*q) + "%\n";
      if (written.insert(text).second) {
        out << text;
        ++taken_here;
      }
    });
    if (taken_here > 0) names.push_back(file.filename().string());
  }
  out.close();
  if (!out) {
    std::cerr << "korvanex_collection: cannot write " << outputs[0] << "\n";
    return 1;
  }

  // The packages' copyright files, each text once under the names of the packages that ship it.
  std::vector<std::pair<std::string, std::string>> texts;  // text, packages
  for (const fs::path& c : copyrights) {
    const std::string text = read_all(c), package = c.parent_path().filename().string();
    if (text.empty()) continue;
    auto same =
        std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == text; });
    if (same == texts.end())
      texts.emplace_back(text, package);
    else
      same->second += ", " + package;
  }
  if (texts.empty()) {
    std::cerr << "korvanex_collection: no copyright file to read for " << outputs[1] << "\n";
    return 1;
  }
  std::ofstream notice(outputs[1], std::ios::binary);
  notice << "The quotations of the puzzles are taken from these fortune files of Debian's\n"
            "fortune packages:";
  std::size_t column = 80;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string word = names[i] + (i + 1 < names.size() ? "," : ".");
    if (column + 1 + word.size() > 78) {
      notice << "\n ";
      column = 1;
    }
    notice << " " << word;
    column += 1 + word.size();
  }
  notice << "\nTheir copyright and licence notice follows.\n";
  for (const auto& [text, packages] : texts) notice << "\n--- " << packages << " ---\n\n" << text;
  notice.close();
  if (!notice) {
    std::cerr << "korvanex_collection: cannot write " << outputs[1] << "\n";
    return 1;
  }
  std::cerr << "korvanex_collection: " << written.size() << " of " << read << " entries from "
            << names.size() << " files\n";
  return 0;
}
