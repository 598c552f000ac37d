#pragma once

// A TrueType/OpenType font program cut down to the glyphs of some characters, for embedding
// as a simple font: glyph ids change, but the character map, advances, hinting, glyph names
// and the .notdef outline stay, so a reader finds and draws each kept character as it would
// in the whole file.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::pdf {

// The subset of `fonte` (face 0) holding the glyphs of `caracteres`; characters the font has
// no glyph for are left out. Fails when HarfBuzz cannot subset the bytes.
Resultado<std::string> subconjunto_por_caracteres(std::string_view fonte,
                                                  std::u32string_view caracteres);

}  // namespace zavel::pdf
