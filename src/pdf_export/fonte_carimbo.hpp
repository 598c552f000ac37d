#pragma once

// The font a stamp is drawn in: a font file embedded whole, or Helvetica referenced by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::pdf_export {

struct FonteCarimbo {
  std::string nome;                    // PostScript name
  std::vector<std::int64_t> larguras;  // codes 32..255, thousandths of the em; empty: Helvetica
  double ascent = 0;
  double descent = 0;
  double unidades = 1000;
  std::optional<std::string> bytes;  // the whole font file; none for Helvetica
};

extern const FonteCarimbo FONTE_CARIMBO_HELVETICA;

// Width of the text in points at `tamanho` points.
double largura_texto_carimbo(std::string_view texto, double tamanho, const FonteCarimbo& fonte);

}  // namespace zavel::pdf_export
