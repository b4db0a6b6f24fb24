/*
 * Maps one code point to a short ASCII string through a single switch, without any state. The
 * views returned point at string literals, so they stay valid for the whole run; an empty view
 * means no match.
 */
#include "cryptoquote/look_alike.h"

namespace cryptoquote {

std::string_view ascii_look_alike(char32_t ch) {
  switch (ch) {
    case U'\u2018':  // ‘ ’ ‛ ′
    case U'\u2019':
    case U'\u201B':
    case U'\u2032':
      return "'";
    case U'\u201C':  // “ ” ‟ ″
    case U'\u201D':
    case U'\u201F':
    case U'\u2033':
      return "\"";
    case U'\u2010':  // hyphens and dashes, the minus sign
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2015':
    case U'\u2212':
      return "-";
    case U'\u00A0':  // no-break spaces
    case U'\u2007':
    case U'\u202F':
      return " ";
    case U'\u2026':  // …
      return "...";
    default:
      return {};
  }
}

}  // namespace cryptoquote
