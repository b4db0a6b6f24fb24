// Text as an ASCII keyboard would type it, as the entry editor takes pasted text.
#include "cryptoquote/look_alike.h"
#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

// The character starting at `at`, moving past it; nothing for a malformed or overlong sequence.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  int extra;
  char32_t ch;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, ch = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, ch = lead & 0x07;
  } else {
    // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 could only begin overlong forms,
    // and leads above 0xF4 would pass 0x10FFFF.
    return std::nullopt;
  }
  // The lead byte counts too: with extra at 2, three bytes must remain from `at`.
  if (s.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 80 99 goes from 0x2 to 0x80 to 0x2019.
    ch = ch << 6 | (b & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // kLeast holds the smallest value that needs each length, so E0 80 80, which decodes to 0, is
  // refused as overlong. Surrogates are refused as well.
  if (ch < kLeast[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(extra) + 1;
  return ch;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// One character that is malformed or has no ASCII likeness refuses the whole text; nothing is
// dropped silently.
std::optional<std::string> ascii_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> ch = decode_utf8(utf8, at);
    if (!ch) return std::nullopt;
    if (*ch < 0x80) {
      const char c = static_cast<char>(*ch);
      if ((c < ' ' || c > '~') && !is_white(c)) return std::nullopt;
      out += c;
      continue;
    }
    const std::string_view like = cryptoquote::ascii_look_alike(*ch);
    if (like.empty()) return std::nullopt;
    out += like;
  }
  return out;
}

}  // namespace puzzlemaker
