// The process entry: a real terminal around the program.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "console/terminal_console.h"
#include "hw/program_file.h"
#include "pc/pc.h"
#include "shell/shell.h"

namespace {

// Used both when the terminal cannot be opened and when its setup fails later, while the program
// runs.
constexpr int kNoTerminal = 3;
constexpr int kOutOfMemory = 4;

// What an option prints, and its status; a failed write to standard output is a failure too.
int finish(const OptionOutcome& outcome) {
  int status = outcome.status;
  // An outcome without text passes, since zero bytes asked and zero written compare equal. The
  // flush brings out errors that buffering would hide until exit.
  if (std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout) != outcome.out.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "korvanex: write error: %s\n", std::strerror(errno));
    if (status == 0) status = 1;
  }
  std::fputs(outcome.err.c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Options come first, so --list works without a terminal and reads the directory the program was
  // started in, even beside --from-menu.
  if (auto outcome = unix_options(argc, argv, isatty(STDOUT_FILENO) == 1)) return finish(*outcome);
  pc::set_program_path(running_program_file());
  if (started_from_menu(argc, argv)) enter_menu_work_directory();
  std::string error;
  auto terminal = console::TerminalConsole::open(error);
  if (!terminal) {
    std::fprintf(stderr, "korvanex: %s\n", error.c_str());
    return kNoTerminal;
  }
  pc::attach(*terminal);
  int status = 0;
  try {
    // korvanex_main ends by an exception, and catching it here unwinds the stack, which runs the
    // destructor that keeps the solve.
    korvanex_main(argc, argv);
  } catch (const pc::ProgramExit& exit) {
    status = exit.status;
  } catch (const console::EndRequested&) {
    status = 0;
  } catch (const console::TerminalLost&) {
    status = 128 + 1;  // as a hang-up would end it
  } catch (const std::bad_alloc&) {
    // Restored before the message is printed; the common restore below then runs a second time on
    // this path.
    terminal->restore();
    std::fputs("korvanex: out of memory\n", stderr);
    status = kOutOfMemory;
  } catch (const console::TerminalSetupFailed& failed) {
    terminal->restore();
    std::fprintf(stderr, "korvanex: %s\n", failed.what());
    status = kNoTerminal;
  }
  terminal->restore();
  return status;
}
