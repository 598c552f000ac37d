#pragma once

// A TrueType font embedded in a document as a subset of the glyphs its texts use: a Type0
// font with Identity-H encoding over a CIDFontType2 font (new glyph ids as CIDs), the subset
// program as FontFile2 and a ToUnicode map, so the text can be extracted again. An OpenType
// font with CFF outlines goes the same way as a CIDFontType0 over FontFile3 /OpenType.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

struct FonteIncorporada {
  QPDFObjectHandle fonte;                    // the Type0 font dictionary (indirect)
  std::map<char32_t, std::uint16_t> cid_de;  // characters the subset can show
};

// Subsets `fonte` to the glyphs of the characters in `textos` (characters the font has no
// glyph for are left out) and adds the font's objects to the document. Fails when the font
// has no outlines a PDF can take this way or HarfBuzz cannot subset it.
Resultado<FonteIncorporada> incorporar_fonte_subconjunto(QPDF& documento,
                                                         const FicheiroFonte& fonte,
                                                         std::u32string_view caracteres);

// The text as a string of two-byte CIDs; characters the subset cannot show are dropped, so
// no text ever refers to the missing-glyph (.notdef) glyph.
std::string codificar_texto(const FonteIncorporada& fonte, std::string_view utf8);

// The code points of UTF-8 text, invalid bytes left out.
std::u32string pontos_codigo(std::string_view utf8);

}  // namespace zavel::pdf
