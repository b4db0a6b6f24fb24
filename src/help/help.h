// The help screen: two pages, and a third of the assist mode's keys when `assist_keys` is set.
#pragma once

void helper(bool assist_keys);
