// The help screen: two pages, and two more when `assist_keys` is set: the assist mode's keys, and
// the puzzles the program makes.
#pragma once

void helper(bool assist_keys);
