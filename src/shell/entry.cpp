// The process entry: a real terminal around the program.
#include <cstdio>
#include <string>

#include "console/terminal_console.h"
#include "pc/pc.h"
#include "shell/shell.h"

namespace {
constexpr int kNoTerminal = 3;
}

int main(int argc, char* argv[]) {
  pc::set_program_path("/proc/self/exe");
  std::string error;
  auto terminal = console::TerminalConsole::open(error);
  if (!terminal) {
    std::fprintf(stderr, "korvanex: %s\n", error.c_str());
    return kNoTerminal;
  }
  pc::attach(*terminal);
  int status = 0;
  try {
    korvanex_main(argc, argv);
  } catch (const pc::ProgramExit& exit) {
    status = exit.status;
  } catch (const console::TerminalLost&) {
    status = 128 + 1;  // as a hang-up would end it
  } catch (const console::TerminalSetupFailed& failed) {
    terminal->restore();
    std::fprintf(stderr, "korvanex: %s\n", failed.what());
    status = kNoTerminal;
  }
  terminal->restore();
  return status;
}
