// The web build's stand-in for the Linux header: PATH_MAX comes from the C library's.
#pragma once
#include <limits.h>
