#pragma once

// Appending one sheet's document to the piece's accumulated document: the sheet's objects
// move over under new numbers above the accumulated ones, and its whole page tree hangs as
// the last kid of the accumulated root.

#include <cstdint>
#include <optional>

#include "comum/resultado.hpp"
#include "pdf/documento_pdf.hpp"

namespace zavel::pdf {

// The output page numbers a sheet took: primeira to primeira + quantas - 1.
struct PaginasAnexadas {
  std::uint32_t primeira = 1;
  std::uint32_t quantas = 0;
};

// With no accumulated document yet, the sheet's document becomes it as it is (trailer,
// catalog and information dictionary included).
Resultado<PaginasAnexadas> anexar_documento_folha(std::optional<DocumentoPdf>& acumulado,
                                                  DocumentoPdf folha);

}  // namespace zavel::pdf
