// The program refuses to run from a file that is not the one the build stamped.
#include "hw/checksum.h"
#include "pc/pc.h"

void self_check() {
  const std::string& path = pc::program_path();
  if (path.empty()) return;
  checksum::FileCheck check = checksum::check_program_file(path);
  if (check.result == checksum::FileCheck::kIntact) return;
  if (check.result == checksum::FileCheck::kAltered)
    pc::dos_write_stdout("KORVANEX: the program file has been altered; reinstall it.\n");
  else
    pc::dos_write_stdout("KORVANEX: the program file cannot be read (" + check.reason +
                         "), so it cannot be checked.\n");
  pc::dos_exit(2);
}
