// The program's global state put back as at process start, and a run of the whole program;
// shared by the unit tests and the whole-program fuzz target.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "hw/hw.h"
#include "pc/pc.h"
#include "puzzle/assist.h"
#include "puzzle/puzzle.h"
#include "quotefile/quotefile.h"
#include "quotefile/source.h"
#include "shell/shell.h"

// Puts every program global back to its value at process start. The machine (pc::attach) and
// the kit (kit::reset) have resets of their own.
inline void reset_program_state() {
  std::memset(quote, 0, sizeof quote);
  std::memset(len, 0, sizeof len);
  std::memset(abcs, 0, sizeof abcs);
  std::memset(abc, ' ', kLetterCount);
  abc[kLetterCount] = '\0';
  std::memset(desc, 0, sizeof desc);
  std::strcpy(quote_name, kBlankQuoteName);
  quote_wn = nullptr;
  abc_wn = nullptr;
  letters = nullptr;
  std::memset(abc_letters, 0, sizeof abc_letters);
  error_code = 0;
  adapter = 0;
  set_typed_quote_name("");
  remember_loaded_file("", "");
  reset_assist();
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
