/*
 * Splits file names at their last dot and compares extensions without regard to ASCII case, using
 * only the text given.
 */
#include "platform/caminhos.hpp"

#include <algorithm>

namespace zavel::platform {

PartesNome separar_extensao(std::string_view nome) {
  const auto ponto = nome.rfind('.');
  if (ponto == std::string_view::npos || ponto == 0) return {nome, std::nullopt};
  return {nome.substr(0, ponto), nome.substr(ponto + 1)};
}

bool tem_extensao(std::string_view nome, std::string_view extensao) {
  const auto partes = separar_extensao(nome);
  if (!partes.extensao) return false;
  // The four-iterator equal also requires equal lengths, so "PDF" matches "pdf" but "pdfx" does
  // not; only the name's letters are lowered.
  return std::equal(partes.extensao->begin(), partes.extensao->end(), extensao.begin(),
                    extensao.end(), [](char a, char b) {
                      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                      return a == b;
                    });
}

}  // namespace zavel::platform
