// F7's save, beside the solving screen: the description field, the confirmation and the error
// window around quotefile's save.
#pragma once

#include "cryptoquote/cryptoquote.h"

// Saves the quote being solved; 0, or the error code it has shown.
int save_quote();
// Saves `puzzle` (a copy of the quote being solved, say), naming it as a save does.
int save_quote(cryptoquote::Puzzle& puzzle);
// Shows a save error and waits for a key.
int save_error(int code);
