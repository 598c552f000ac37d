/*
 * Sums the advance widths of a stamp's text, code point by code point, scaled from thousandths of
 * the em to points.
 */
#include "pdf_export/fonte_carimbo.hpp"

#include "comum/utf8.hpp"
#include "pdf_export/texto_carimbo.hpp"

namespace zavel::pdf_export {

const FonteCarimbo FONTE_CARIMBO_HELVETICA{"Helvetica", {}, 718, -207, 1000, std::nullopt};

double largura_texto_carimbo(std::string_view texto, double tamanho, const FonteCarimbo& fonte) {
  double total = 0;
  for (std::size_t p = 0; p < texto.size();) {
    const char32_t c = proximo_ponto_codigo(texto, p).value_or(U'\uFFFD');
    double largura = 0;
    if (!fonte.bytes) {
      largura = largura_helvetica(c);
    } else {
      // Width table starts at code 32: a code below 32 wraps to a huge index, fails the bounds
      // check and counts as zero width.
      const std::size_t indice = codificar_windows_1252(c) - 32u;
      if (indice < fonte.larguras.size()) largura = static_cast<double>(fonte.larguras[indice]);
    }
    total += largura * tamanho / 1000;
  }
  return total;
}

}  // namespace zavel::pdf_export
