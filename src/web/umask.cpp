// emscripten's umask reports a mask of 0777 whatever was set, so a file made with the mode it
// implies could be read by no one. The file system it runs on applies no mask: this one only
// remembers what the program sets, starting from the usual 022.
#include <sys/stat.h>

namespace {
mode_t g_mask = 022;
}

extern "C" mode_t umask(mode_t mask) {
  const mode_t old = g_mask;
  g_mask = mask & 0777;
  return old;
}
