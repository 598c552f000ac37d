#pragma once

// The outline tree of a written piece's index: items nested by level, every item open.

#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

// Adds the items and the outline root and sets the catalog's `Outlines`. Nothing is added
// for an empty index.
Resultado<void> criar_indice_peca(QPDF& documento, const std::vector<ItemIndicePayload>& indice);

}  // namespace zavel::pdf
