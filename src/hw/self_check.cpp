// The program refuses to run from a file that is not the one the build stamped.
#include "hw/checksum.h"
#include "pc/pc.h"

void self_check() {
  const std::string& path = pc::program_path();
  if (path.empty() || checksum::program_file_intact(path)) return;
  pc::dos_write_stdout("KORVANEX: the program file has been altered; reinstall it.\n");
  pc::dos_exit(2);
}
