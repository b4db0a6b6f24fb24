// What the consoles share: the PC's vocabulary they work in.
#pragma once

#include <string_view>

#include "pc/console.h"

namespace console {

using pc::Cell;
using pc::kCols;
using pc::KeyQueue;
using pc::kRows;
using pc::Nanos;
using pc::ScreenMemory;

using pc::write_all;

}  // namespace console
