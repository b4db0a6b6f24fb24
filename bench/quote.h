// The benchmark's quote: a real one (Thoreau, Walden, 1854), enciphered by a fixed substitution
// in which no letter stands for itself, as the puzzles the program is made for.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace bench {

inline constexpr std::array<std::string_view, 6> kPlainLines = {
    "i went to the woods because i wished to live deliberately,",
    "to front only the essential facts of life, and see if i",
    "could not learn what it had to teach, and not, when i came",
    "to die, discover that i had not lived. i did not wish to",
    "live what was not life, living is so dear; nor did i wish",
    "to practise resignation, unless it was quite necessary.",
};

// Plain letter a + i is written as kCipherKey[i].
inline constexpr std::string_view kCipherKey = "qwertyuiopasdfghjklzxcvbnm";

inline char encipher(char plain) {
  return plain >= 'a' && plain <= 'z' ? kCipherKey[static_cast<std::size_t>(plain - 'a')] : plain;
}

inline char decipher(char cipher) {
  auto at = kCipherKey.find(cipher);
  return at == std::string_view::npos ? cipher : static_cast<char>('a' + at);
}

inline std::string cipher_line(std::string_view plain) {
  std::string out(plain);
  for (char& c : out) c = encipher(c);
  return out;
}

}  // namespace bench
