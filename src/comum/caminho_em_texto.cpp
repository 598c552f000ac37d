/*
 * Each NUL byte becomes two characters, so a, NUL, b (three bytes) comes out as four.
 */
#include "comum/caminho_em_texto.hpp"

namespace zavel {

std::string caminho_em_texto(std::string_view caminho) {
  std::string texto;
  texto.reserve(caminho.size());
  for (char c : caminho) {
    if (c == '\0') {
      texto += "\\0";
    } else {
      texto += c;
    }
  }
  return texto;
}

}  // namespace zavel
