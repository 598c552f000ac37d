/*
 * Decides whether a code point is non-printable by searching a table of inclusive ranges, after a
 * fast path that treats printable ASCII as printable.
 */
#include "json/nao_imprimiveis.hpp"

#include <algorithm>
#include <iterator>

namespace zavel::json {
namespace {

struct Intervalo {
  char32_t primeiro;
  char32_t ultimo;
};

constexpr Intervalo INTERVALOS[] = {
#include "json/nao_imprimiveis_tabela.inc"
};

}  // namespace

bool nao_imprimivel(char32_t ponto) {
  if (ponto >= 0x20 && ponto < 0x7F) return false;
  // upper_bound needs the table sorted by first code point; it finds the first range that starts
  // after the point, so only the range before it can hold it.
  const auto it = std::upper_bound(std::begin(INTERVALOS), std::end(INTERVALOS), ponto,
                                   [](char32_t p, const Intervalo& i) { return p < i.primeiro; });
  return it != std::begin(INTERVALOS) && ponto <= std::prev(it)->ultimo;
}

}  // namespace zavel::json
