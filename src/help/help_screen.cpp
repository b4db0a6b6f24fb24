#include "help/help.h"

// The help screen is not built yet: F1 does nothing.
void helper() {}
