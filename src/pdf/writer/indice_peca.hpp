#pragma once

// The outline tree of a written piece's index: items nested by level, every item open.

#include <cstddef>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

// The number of all descendants of item `indice`: for each child, 1 plus its own count.
std::size_t contar_descendentes_marcador(std::size_t indice,
                                         const std::vector<std::vector<std::size_t>>& filhos);

// Adds the items and the outline root and sets the catalog's `Outlines`. Nothing is added
// for an empty index.
Resultado<void> criar_indice_peca(QPDF& documento, const std::vector<ItemIndicePayload>& indice);

}  // namespace zavel::pdf
