// Built only by the layer check, which expects it to fail: the window kit may not see the
// screens above it.
#include "kit/kit.h"
#include "puzzle/puzzle.h"

int layer_check() { return count_abc(); }
