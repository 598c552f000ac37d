#pragma once

// The export's navigation: the outline from the manifest's bookmarks, and the link
// annotations of its index pages.

#include <cstddef>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

// Entry n - 1 is the object id of output page n (one object may stand for several pages).
using PaginasSaida = std::vector<QPDFObjGen>;

// The bookmarks must be validated already (levels 1 to 3, pages in range). What qpdf throws
// here and in criar_ligacoes_indice passes to the caller's boundary.
Resultado<void> criar_marcadores(QPDF& documento, const std::vector<Marcador>& marcadores,
                                 const PaginasSaida& paginas);

Resultado<void> criar_ligacoes_indice(QPDF& documento, const std::vector<LigacaoIndice>& ligacoes,
                                      const PaginasSaida& paginas);

}  // namespace zavel::pdf_export
