// A text file read a slice at a time and cut into lines, so that a long file can be read a part
// at a time between keys, or streamed without holding it whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lines {

class LineReader {
 public:
  // False when the file cannot be opened for reading.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  // Whether a read failed: the file then ended early.
  bool failed() const { return failed_; }

  // Reads up to `bytes` and hands `line` each line the slice completes, without its line feed;
  // at the end of the file, the last line too if no line feed ends it, and the file is closed.
  // True while the file has more to read. A line handed on is valid only during the call.
  template <class Line>
  bool read(std::size_t bytes, Line&& line);

 private:
  std::string_view fill(std::size_t bytes);  // the slice read; the file closed at its end

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string slice_;
  std::string partial_;  // a line cut by the end of a slice
  bool failed_ = false;
};

template <class Line>
bool LineReader::read(std::size_t bytes, Line&& line) {
  const std::string_view data = fill(bytes);
  std::size_t start = 0;
  for (std::size_t nl; (nl = data.find('\n', start)) != std::string_view::npos; start = nl + 1) {
    if (partial_.empty()) {
      line(data.substr(start, nl - start));
    } else {
      partial_.append(data.substr(start, nl - start));
      line(std::string_view(partial_));
      partial_.clear();
    }
  }
  partial_.append(data.substr(start));
  if (is_open()) return true;
  if (!partial_.empty()) line(std::string_view(partial_));
  partial_.clear();
  return false;
}

}  // namespace lines
