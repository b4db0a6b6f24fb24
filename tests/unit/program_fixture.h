// A fixture that runs the real program code on the headless console.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/program_state.h"
#include "console/headless_console.h"
#include "hw/hw.h"
#include "kit/kit.h"
#include "pc/pc.h"
#include "puzzle/puzzle.h"
#include "puzzle/quote_layout.h"
#include "shell/shell.h"

// A fresh directory made current for the life of the object, removed with what it holds.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/korvanex-test-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, old_;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::attach(console);
    kit::reset();
    reset_program_state();
  }

  // Runs the whole program with these arguments; returns its exit status.
  int run_program(std::vector<std::string> args) { return run_korvanex(std::move(args)); }

  // The screens of one quote as the main cycle opens them, in colour mode 3.
  void open_quote_screens() {
    v_smode(3);
    wn_init();
    quote_wn = wn_open(kExplodePage, quote_layout::kRow, quote_layout::kCol, quote_layout::kWidth,
                       quote_layout::kHeight, quote_layout::kAttr, quote_layout::kFrameAttr);
    display_abc_box();
  }

  // Text of screen row `row` from `col`, `count` cells, as bytes.
  static std::string screen_text(int row, int col, int count) {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(pc::video().cells[row][c].ch);
    return s;
  }
  static int attr_at(int row, int col) { return pc::video().cells[row][col].attr; }

  console::HeadlessConsole console;
};
