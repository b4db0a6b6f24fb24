// The two-page help screen.
#pragma once

void helper();
