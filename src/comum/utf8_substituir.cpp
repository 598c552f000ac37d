/*
 * Replaces or rejects ill-formed UTF-8 by stepping with passo_utf8. A failed step's length covers
 * one maximal ill-formed subsequence, so each such subsequence gets exactly one U+FFFD.
 */
#include "comum/utf8_substituir.hpp"

#include <cstddef>

#include "comum/utf8.hpp"

namespace zavel {
namespace {

constexpr std::string_view kSubstituto = "\xEF\xBF\xBD";

}  // namespace

std::string utf8_com_substituicao(std::string_view bytes) {
  std::string saida;
  saida.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto passo = passo_utf8(bytes, i);
    if (passo.ponto) {
      saida.append(bytes.substr(i, passo.bytes));
    } else {
      saida.append(kSubstituto);
    }
    // F0 9F 41: the step fails with length 2 and gives one U+FFFD, then 41 is copied as A.
    i += passo.bytes;
  }
  return saida;
}

bool utf8_valido(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto passo = passo_utf8(bytes, i);
    if (!passo.ponto) return false;
    i += passo.bytes;
  }
  return true;
}

}  // namespace zavel
