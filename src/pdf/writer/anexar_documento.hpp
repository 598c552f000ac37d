#pragma once

// Appending one sheet's document to the piece's accumulated document: the sheet's objects
// move over under new numbers above the accumulated ones, and its whole page tree hangs as
// the last kid of the accumulated root.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/documento_pdf.hpp"

namespace zavel::pdf {

// The output page numbers a sheet took, primeira to primeira + quantas - 1, and those pages
// in the accumulated document.
struct PaginasAnexadas {
  std::uint32_t primeira = 1;
  std::uint32_t quantas = 0;
  std::vector<QPDFObjectHandle> paginas;
};

// The piece so far: its document, absent before the first sheet, and how many pages it has.
// The count is kept here because listing the accumulated pages again on every append would
// make a piece cost the square of its sheets.
// `escalares` holds the piece's one object for each number, name, boolean and short string
// that the appended sheets hold inside their arrays and dictionaries: qpdf's direct scalars
// are values any number of them may share, and sheet after sheet repeats the same few
// (sizes, glyph widths, keys), each otherwise an object of its own until the write.
struct PecaAcumulada {
  std::optional<DocumentoPdf> documento;
  std::uint32_t paginas = 0;
  std::unordered_map<std::string, QPDFObjectHandle> escalares;
};

// With no accumulated document yet, the sheet's document becomes it as it is (trailer,
// catalog and information dictionary included). The cost is that of the sheet alone; the
// accumulated document's own page list is not brought up to date (QPDF::updateAllPagesCache
// once all sheets are in).
Resultado<PaginasAnexadas> anexar_documento_folha(PecaAcumulada& acumulada, DocumentoPdf folha);

}  // namespace zavel::pdf
