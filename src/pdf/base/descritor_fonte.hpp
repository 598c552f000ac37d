#pragma once

// The font descriptor of a TrueType/OpenType font file we embed, its figures read from the
// font's own tables. Conversion, written pieces and export stamps all take it from here.

#include <string>

#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// How the font's codes reach its glyphs, which sets the descriptor's symbolic flag: a simple
// font over a standard Latin encoding (WinAnsi, MacRoman) is nonsymbolic; a CIDFont whose
// codes are glyph ids is symbolic.
enum class CodigosFonte { latinos, simbolicos };

// A new FontDescriptor dictionary (direct, without its font file) named `nome_pdf` (a name as
// qpdf keeps it: "/Name"). Flags: FixedPitch from post, Serif from OS/2's family class,
// Symbolic or Nonsymbolic by `codigos`, Italic from OS/2, head or post. ItalicAngle from post
// (an integer when whole). FontBBox from head; Ascent and Descent as layouts choose them;
// CapHeight from OS/2 (else the ascent), all scaled to 1000 units per em and rounded half
// away from zero. StemV 80: no table holds the stem width.
QPDFObjectHandle descritor_fonte(const FicheiroFonte& fonte, const std::string& nome_pdf,
                                 CodigosFonte codigos);

// Sets the Symbolic or Nonsymbolic flag of a descriptor (new or the document's own) by
// `codigos`, clearing the other and keeping every other flag.
void marcar_codigos(QPDFObjectHandle descritor, CodigosFonte codigos);

}  // namespace zavel::pdf
