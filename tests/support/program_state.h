// The program's global state put back as at process start, and a run of the whole program;
// shared by the unit tests and the whole-program fuzz target.
#pragma once

#include <string>
#include <vector>

#include "hw/hw.h"
#include "pc/pc.h"
#include "puzzle/puzzle.h"
#include "quotefile/quotefile.h"
#include "shell/shell.h"

// Puts every program global back to its value at process start, through the reset each folder
// keeps beside its globals. The machine (pc::attach) and the kit (kit::reset) are reset apart.
inline void reset_program_state() {
  reset_puzzle_state();
  reset_quotefile_state();
  reset_hw_state();
}

// Runs the whole program with these arguments; returns its exit status. Anything else that ends
// the run (a script that runs out) is thrown on to the caller.
inline int run_korvanex(std::vector<std::string> args) {
  args.insert(args.begin(), "korvanex");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  try {
    korvanex_main(static_cast<int>(args.size()), argv.data());
  } catch (const pc::ProgramExit& e) {
    return e.status;
  }
  return -1;
}
