// F5's second display of the quote: each line of the quote as two, the letters assigned so far
// over the cipher letters as typed, so that the cipher text stays in sight while it is solved.
// It stays open over the quote window while the solving screen goes on, and is drawn again
// after each key where it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

class PencilView {
 public:
  bool is_open() const { return static_cast<bool>(wn_); }
  void open();
  void close();
  // In front again, showing the cipher letter `highlight` highlighted on both lines and the
  // capitals of the cipher letters in `tentative` in the tentative colour; only the lines that
  // look different from what they show are drawn.
  void show(int highlight, std::uint32_t tentative);
  // The cipher letter under a screen cell of the view, or -1.
  int letter_at(int row, int col) const;

 private:
  struct Line {
    std::string text;
    std::string marks;  // per cell, the marks of quote_view.h
    friend bool operator==(const Line&, const Line&) = default;
  };
  WINDOWPTR wn_ = nullptr;
  int top_ = 0;   // the screen row of the frame's top
  int rows_ = 0;  // buffer rows shown
  std::vector<Line> shown_;
};
