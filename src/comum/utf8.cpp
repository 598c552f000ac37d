/*
 * Decodes UTF-8 one step at a time in passo_utf8, which the other functions build on.
 * proximo_ponto_codigo moves past a decoded point or one bad byte. The blank test and trimming
 * then check each point against a fixed White_Space list.
 */
#include "comum/utf8.hpp"

#include <algorithm>

namespace zavel {

PassoUtf8 passo_utf8(std::string_view texto, std::size_t posicao) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
  // The caller must keep posicao below texto.size(), because the lead byte is read without a
  // check.
  const unsigned char primeiro = byte(posicao);
  if (primeiro < 0x80) return {primeiro, 1};
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  std::size_t n = 0;
  unsigned char minimo = 0x80, maximo = 0xBF;
  char32_t ponto = 0;
  if (primeiro >= 0xC2 && primeiro <= 0xDF) {
    n = 2, ponto = primeiro & 0x1F;
  } else if (primeiro >= 0xE0 && primeiro <= 0xEF) {
    // E2 82 AC: 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    n = 3, ponto = primeiro & 0x0F;
    if (primeiro == 0xE0) minimo = 0xA0;
    if (primeiro == 0xED) maximo = 0x9F;
  } else if (primeiro >= 0xF0 && primeiro <= 0xF4) {
    n = 4, ponto = primeiro & 0x07;
    if (primeiro == 0xF0) minimo = 0x90;
    if (primeiro == 0xF4) maximo = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t k = 1; k < n; ++k) {
    // The length returned is k: the lead byte plus the k-1 continuations already accepted, so the
    // offending byte starts the next step.
    if (posicao + k >= texto.size()) return {std::nullopt, k};
    const unsigned char b = byte(posicao + k);
    if (b < (k == 1 ? minimo : 0x80) || b > (k == 1 ? maximo : 0xBF)) return {std::nullopt, k};
    ponto = (ponto << 6) | (b & 0x3F);
  }
  return {ponto, n};
}

std::optional<char32_t> proximo_ponto_codigo(std::string_view texto, std::size_t& posicao) {
  const auto passo = passo_utf8(texto, posicao);
  posicao += passo.ponto ? passo.bytes : 1;
  return passo.ponto;
}

bool espaco_unicode(char32_t p) {
  return (p >= 0x09 && p <= 0x0D) || p == 0x20 || p == 0x85 || p == 0xA0 || p == 0x1680 ||
         (p >= 0x2000 && p <= 0x200A) || p == 0x2028 || p == 0x2029 || p == 0x202F || p == 0x205F ||
         p == 0x3000;
}

bool em_branco(std::string_view texto) {
  std::size_t posicao = 0;
  while (posicao < texto.size()) {
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    if (!ponto || !espaco_unicode(*ponto)) return false;
  }
  return true;
}

std::string_view aparar_espacos(std::string_view texto) {
  // inicio starts past the end and fim at 0, so empty or all-blank text leaves inicio >= fim and
  // gives an empty view.
  std::size_t inicio = texto.size();
  std::size_t fim = 0;
  std::size_t posicao = 0;
  while (posicao < texto.size()) {
    const std::size_t antes = posicao;
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    if (ponto && espaco_unicode(*ponto)) continue;
    inicio = std::min(inicio, antes);
    fim = posicao;
  }
  return inicio < fim ? texto.substr(inicio, fim - inicio) : std::string_view{};
}

}  // namespace zavel
