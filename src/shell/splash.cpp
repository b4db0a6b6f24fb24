#include "shell/shell.h"

// The opening splash is not built yet.
void opening_splash() {}
