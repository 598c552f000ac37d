#pragma once

// Which outlines a font carries, as far as a PDF can embed them in a CID font whose CIDs are
// the subset's glyph ids.

#include <optional>
#include <string_view>

#include "pdf/base/ficheiro_fonte.hpp"

namespace zavel::pdf {

enum class ContornosFonte {
  truetype,  // glyf and loca: CIDFontType2, FontFile2
  cff,       // a CFF table that is not CID-keyed: CIDFontType0, FontFile3 /OpenType
};

// None for CFF2, for CID-keyed CFF (its glyphs are chosen through its own CIDs), for a CFF
// table whose header or first INDEXes are damaged, and for fonts without outlines.
std::optional<ContornosFonte> contornos_incorporaveis(const FicheiroFonte& fonte);

enum class TipoCff {
  simples,     // glyphs by glyph id
  com_cid,     // the first Top DICT holds the ROS operator (12 30) of CID-keyed fonts
  danificado,  // header, Name INDEX or Top DICT INDEX cut, out of order or past the table
};
TipoCff tipo_cff(std::string_view cff);

}  // namespace zavel::pdf
