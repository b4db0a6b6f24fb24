// The ASCII a pasted or collected character stands for, where code page 437 cannot show it but
// it has an obvious look-alike: what the entry editor takes in, and so what a quote may hold.
#pragma once

#include <string_view>

namespace cryptoquote {

// Typographic quotes and dashes, the no-break spaces, the ellipsis; empty for any other.
std::string_view ascii_look_alike(char32_t ch);

}  // namespace cryptoquote
