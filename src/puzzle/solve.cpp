// The solving screen.
#include "puzzle/puzzle.h"

// Solving is not built yet: the pass ends as if the user had pressed Esc.
int solve_quote() { return kStageEnd; }
