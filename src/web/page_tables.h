// The tables the page's script draws and types with, written from the program's own as an
// ES module at build time: the code page 437 glyphs, the VGA palette, the console's key names
// and modifier bits, the kinds of event, the browser's keys the program takes, and where the
// quote stands on the screen.
#pragma once

#include <string>

namespace web {

std::string page_tables_module();

}  // namespace web
