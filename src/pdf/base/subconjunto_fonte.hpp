#pragma once

// A TrueType/OpenType font program cut down to some of its glyphs, through HarfBuzz, with
// the layout tables a PDF viewer never reads left out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comum/resultado.hpp"

namespace zavel::pdf {

struct PedidoSubconjunto {
  std::span<const std::uint32_t> glifos{};  // glyph ids to keep
  // Characters whose glyphs, and whose entries in the character map, are kept too.
  std::u32string_view caracteres{};
  bool sem_hinting = false;      // hinting is dead weight for a viewer drawing nominal glyphs
  bool nomes_glifos = false;     // keep the glyph names (post table)
  bool contorno_notdef = false;  // keep the .notdef outline
};

struct ProgramaSubconjunto {
  std::string programa;
  std::vector<std::uint32_t> antigo_de_novo;  // the original id of each new glyph id
};

// The subset of `fonte` (face 0); glyphs and characters the font lacks are left out. Nothing
// when HarfBuzz cannot subset the bytes.
std::optional<ProgramaSubconjunto> subconjunto_fonte(std::string_view fonte,
                                                     const PedidoSubconjunto& pedido);

// The subset holding the glyphs of `caracteres`, for embedding as a simple font: glyph ids
// change, but the character map, advances, hinting, glyph names and the .notdef outline stay,
// so a reader finds and draws each kept character as it would in the whole file.
Resultado<std::string> subconjunto_por_caracteres(std::string_view fonte,
                                                  std::u32string_view caracteres);

}  // namespace zavel::pdf
