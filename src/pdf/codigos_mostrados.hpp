#pragma once

// Which character codes the document shows with each font: the text operators of the pages'
// content, of the forms they draw and of the annotations' appearances.

#include <map>
#include <set>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

struct CodigosMostrados {
  // By font dictionary: single bytes for simple fonts; for a Type0 font over Identity-H or
  // Identity-V the two-byte codes (the CIDs), kept under its descendant CIDFont.
  std::map<QPDFObjGen, std::set<unsigned>> por_fonte;
  // CIDFonts shown through another CMap: their CIDs are not known here.
  std::set<QPDFObjGen> cmap_desconhecido;
  // False when a content stream could not be read: then no font's codes are known for sure.
  bool completo = true;
};

CodigosMostrados codigos_mostrados(QPDF& documento);

}  // namespace zavel::pdf
