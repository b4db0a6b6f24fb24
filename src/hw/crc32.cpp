// CRC-32 (the reflected polynomial 0xEDB88320 of zlib and PNG). On x86-64 processors with
// carry-less multiplication the bulk is folded 64 bytes at a time, an order of magnitude faster
// than tables; elsewhere, and for what is left, slicing-by-8 tables.
#include <array>

#include "hw/checksum.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace checksum {

namespace {

using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table k gives the CRC of a byte followed by k zero bytes, so eight bytes are taken at a time.
constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = make_crc_tables();

// The register (not inverted) after `n` bytes at `p`, from `reg`.
std::uint32_t crc_tables(const std::uint8_t* p, std::size_t n, std::uint32_t reg) {
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t lo = reg ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                              std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    reg = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
          kCrc[4][lo >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  for (; n > 0; --n, ++p) reg = kCrc[0][(reg ^ *p) & 0xFF] ^ (reg >> 8);
  return reg;
}

#if defined(__x86_64__)

// One 16-byte lane moved `k`'s distance on, onto the data there: congruent modulo the
// polynomial, so the message keeps its CRC while it shortens.
__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i lane, __m128i k, __m128i data) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
      data);
}

// Folds four lanes over the data until less than 64 bytes are left, then the lanes into one; its
// 16 bytes, as a message of their own from a zero register, and the rest go through the tables.
// The register goes into the first four bytes, as the bytewise method takes it. n >= 64.
__attribute__((target("pclmul,sse2"))) std::uint32_t crc_folded(const std::uint8_t* p,
                                                                std::size_t n, std::uint32_t reg) {
  auto load = [](const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  // x^(512+32) and x^(512-32), x^(128+32) and x^(128-32) modulo the polynomial, bit-reflected.
  const __m128i by64 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i by16 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
    x0 = fold(x0, by64, load(p));
    x1 = fold(x1, by64, load(p + 16));
    x2 = fold(x2, by64, load(p + 32));
    x3 = fold(x3, by64, load(p + 48));
  }
  x0 = fold(fold(fold(x0, by16, x1), by16, x2), by16, x3);
  for (; n >= 16; p += 16, n -= 16) x0 = fold(x0, by16, load(p));
  alignas(16) std::uint8_t lane[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lane), x0);
  return crc_tables(p, n, crc_tables(lane, sizeof lane, 0));
}

bool can_fold() {
  static const bool pclmul = __builtin_cpu_supports("pclmul");
  return pclmul;
}

#endif

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
  const std::uint32_t reg = ~crc;
#if defined(__x86_64__)
  if (data.size() >= 64 && can_fold()) return ~crc_folded(data.data(), data.size(), reg);
#endif
  return ~crc_tables(data.data(), data.size(), reg);
}

}  // namespace checksum
