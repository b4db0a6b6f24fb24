// Which file the self-check reads: the program as the kernel executed it.
#pragma once

#include <string>

// The file named by `executed` (the auxiliary vector's AT_EXECFN), made absolute, when it is not
// `self`, the process's own executable: so a start through the dynamic loader, whose file `self`
// then is, checks the program and not the loader. Otherwise `self`, which still names the
// running file when the path has since been moved or replaced.
std::string program_file(const char* executed, const std::string& self = "/proc/self/exe");

// The file of this process's program.
std::string running_program_file();
