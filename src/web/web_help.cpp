#include "web/web_help.h"

#include "help/help.h"

namespace web {

namespace {

// The terminal's first page with the address in place of the command line, the same columns.
constexpr const char* kPageOne[] = {
    "\n Page Address :  index.html?q=QUOTENAME&m&help\n",
    "\n          ?q  = Name of a quote saved in this browser",
    "\n          ?m  = Use Monochrome Mode",
    "\n          ?help = Help first",
    "\n",
    "\n Function Keys in use :                           Active During\n",
    "\n          F1  = Help Screen                       Enter Quote, Solve Quote",
    "\n          F3  = Clear Current Letter Settings     Solve Quote",
    "\n          F7  = Save Quote (Browser's Store)      Solve Quote",
    "\n          F10 = Re-Edit Quote                     Solve Quote",
};

}  // namespace

void use_page_help() { set_help_page_one(kPageOne); }

}  // namespace web
