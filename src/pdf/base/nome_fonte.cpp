/*
 * Builds a font's /BaseFont names: a filtered PostScript name, and a subset tag derived from the
 * program's SHA-256.
 */
#include "pdf/base/nome_fonte.hpp"

#include "comum/sha256.hpp"

namespace zavel::pdf {

std::string nome_base_seguro(std::string_view nome_postscript) {
  std::string nome;
  for (char c : nome_postscript) {
    if (c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos) {
      nome += c;
    }
  }
  return nome.empty() ? "Fonte" : nome;
}

std::string etiqueta_subconjunto(std::string_view programa) {
  const auto digest = sha256(programa);
  std::string etiqueta;
  // Each of the first six digest bytes, taken modulo 26, picks a letter from A to Z.
  for (int i = 0; i < 6; ++i) etiqueta += static_cast<char>('A' + digest[i] % 26);
  return etiqueta;
}

std::string nome_subconjunto(std::string_view programa, std::string_view nome_base) {
  return etiqueta_subconjunto(programa) + "+" + std::string(nome_base);
}

}  // namespace zavel::pdf
