// Saving a quote.
#include "quotefile/quotefile.h"

// Saving is not built yet.
int save_quote() { return 0; }
