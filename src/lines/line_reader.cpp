#include "lines/line_reader.h"

namespace lines {

bool LineReader::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  partial_.clear();
  failed_ = false;
  return is_open();
}

std::string_view LineReader::fill(std::size_t bytes) {
  if (!file_) return {};
  slice_.resize(bytes);
  const std::size_t got = std::fread(slice_.data(), 1, bytes, file_.get());
  if (got < bytes) {
    failed_ = std::ferror(file_.get()) != 0;
    file_.reset();
  }
  return std::string_view(slice_).substr(0, got);
}

}  // namespace lines
