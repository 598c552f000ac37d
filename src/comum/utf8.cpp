#include "comum/utf8.hpp"

#include <algorithm>

namespace zavel {

std::optional<char32_t> proximo_ponto_codigo(std::string_view texto, std::size_t& posicao) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(texto[i]); };
  const unsigned char primeiro = byte(posicao);
  std::size_t extra = 0;
  char32_t ponto = 0;
  char32_t minimo = 0;
  if (primeiro < 0x80) {
    ++posicao;
    return primeiro;
  } else if ((primeiro & 0xE0) == 0xC0) {
    extra = 1, ponto = primeiro & 0x1F, minimo = 0x80;
  } else if ((primeiro & 0xF0) == 0xE0) {
    extra = 2, ponto = primeiro & 0x0F, minimo = 0x800;
  } else if ((primeiro & 0xF8) == 0xF0) {
    extra = 3, ponto = primeiro & 0x07, minimo = 0x10000;
  } else {
    ++posicao;
    return std::nullopt;
  }
  if (texto.size() - posicao <= extra) {
    ++posicao;
    return std::nullopt;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(posicao + i) & 0xC0) != 0x80) {
      ++posicao;
      return std::nullopt;
    }
    ponto = (ponto << 6) | (byte(posicao + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (ponto < minimo || ponto > 0x10FFFF || (ponto >= 0xD800 && ponto <= 0xDFFF)) {
    ++posicao;
    return std::nullopt;
  }
  posicao += extra + 1;
  return ponto;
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
