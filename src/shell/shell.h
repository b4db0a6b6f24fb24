// The program shell: start-up, the command line, the main cycle and shut-down.
#pragma once

// The program's main procedure. It never returns: every end of the run is pc::dos_exit.
[[noreturn]] void korvanex_main(int argc, char* argv[]);

// The opening splash shown before the help screen.
void opening_splash();
