#include "comum/utf8_substituir.hpp"

#include <cstddef>

namespace zavel {
namespace {

constexpr std::string_view kSubstituto = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 with `invalido` set to the number of bytes
// that form the longest prefix of some well-formed sequence (at least 1), which is what one
// U+FFFD replaces.
std::size_t sequencia_em(std::string_view s, std::size_t i, std::size_t& invalido) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  invalido = 1;
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) min2 = 0xA0;
    if (c == 0xED) max2 = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min2 = 0x90;
    if (c == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char lo = k == 1 ? min2 : 0x80;
    const unsigned char hi = k == 1 ? max2 : 0xBF;
    if (b(i + k) < lo || b(i + k) > hi) return 0;
    invalido = k + 1;
  }
  return n;
}

}  // namespace

std::string utf8_com_substituicao(std::string_view bytes) {
  std::string saida;
  saida.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t invalido = 0;
    if (const std::size_t n = sequencia_em(bytes, i, invalido)) {
      saida.append(bytes.substr(i, n));
      i += n;
    } else {
      saida.append(kSubstituto);
      i += invalido;
    }
  }
  return saida;
}

bool utf8_valido(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t invalido = 0;
    const std::size_t n = sequencia_em(bytes, i, invalido);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace zavel
