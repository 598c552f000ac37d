#pragma once

// Before a font file is embedded for a font dictionary that names it: does the program agree
// with what the dictionary says (the widths of the glyphs the pages show, within 1/1000 em),
// and what the dictionary and its descriptor must say so that the encoding, the descriptor's
// symbolic flag and the program's cmap agree.

#include <optional>
#include <set>

#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

struct AjusteFonte {
  bool simples = false;  // a simple TrueType font (else a CIDFontType2)
  // Simple fonts: the Encoding to set when the dictionary has none, and the Widths (from
  // FirstChar 0) when it has none either.
  bool definir_encoding = false;
  std::optional<QPDFObjectHandle> larguras;
};

// Nothing when the program must not be embedded for the font: its advances disagree with the
// dictionary's widths for a code in `mostrados`, or the font's encoding cannot be made to
// agree with the program.
std::optional<AjusteFonte> planear_ajuste(QPDFObjectHandle fonte_pdf, const FicheiroFonte& programa,
                                          const std::set<unsigned>& mostrados);

// Applies the plan to the font dictionary and to the descriptor it is about to receive.
void aplicar_ajuste(QPDFObjectHandle fonte_pdf, QPDFObjectHandle descritor,
                    const AjusteFonte& ajuste);

}  // namespace zavel::pdf
