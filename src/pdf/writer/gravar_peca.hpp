#pragma once

// Writing written pieces to disk: one piece to its `destino`, or a batch into one folder under
// names made from the pieces' titles.

#include <cstddef>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

// Validates the piece, builds it and writes the bytes to `destino` (the folder must exist)
// through a temporary file moved over it: on any failure `destino` is what it was.
Resultado<std::string> gravar_peca_pdf(ExportarPecaPayload peca);

// The file name of the n-th piece (from 1): the title's ASCII letters, digits and hyphens,
// every other character as one "_", without leading or trailing "_" ("peca_{n}" when nothing
// is left), then "_{n}.pdf".
std::string nome_ficheiro_peca(const std::string& titulo, std::size_t n);

// Creates the folder, then writes the pieces one after another; the first failure stops the
// batch (files already written stay).
Resultado<std::vector<std::string>> gravar_lote_pecas(std::vector<ExportarPecaPayload> pecas,
                                                      const std::string& pasta_destino);

}  // namespace zavel::pdf
