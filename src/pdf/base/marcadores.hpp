#pragma once

// The outline tree (bookmarks) of a document, every item open: the links between items and
// the counters of visible descendants, the same for every outline we write.

#include <cstddef>
#include <optional>
#include <vector>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// For items in reading order, each with its parent's index (none at the top level; a parent
// always comes before its children): how many descendants each item has, at every depth.
std::vector<std::size_t> contar_descendentes_marcadores(
    const std::vector<std::optional<std::size_t>>& pais);

// Ties `itens` (indirect dictionaries, in reading order, with their parents as above) into
// an open outline under `raiz`: `Parent`, `Prev` and `Next` among siblings, `First`, `Last`
// and `Count` (all descendants) on every item with children, and the root's `Type`,
// `First`, `Last` and `Count` (every item). `itens` must not be empty.
void ligar_marcadores(QPDFObjectHandle raiz, const std::vector<QPDFObjectHandle>& itens,
                      const std::vector<std::optional<std::size_t>>& pais);

}  // namespace zavel::pdf
