#pragma once

// Bounds on the page tree of a PDF read from outside, checked before qpdf lists its pages.

#include <cstddef>
#include <optional>
#include <string>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// qpdf lists a page named twice as a new copy of it, so six bytes of a hostile file
// ("3 0 R ") cost a whole page object; and it walks the tree recursively, so a tree nested a
// few thousand levels deep overflows the stack. Real documents stay far below both: balanced
// trees of a few levels, at most some thousands of pages. Past them the file is refused as
// unreadable.
inline constexpr std::size_t LIMITE_PAGINAS_FICHEIRO = 100000;
inline constexpr std::size_t LIMITE_NIVEIS_ARVORE_PAGINAS = 256;

// The reason the tree under the catalog's Pages passes one of the bounds, or none. Each node
// is walked once, so loops end; the walk keeps its own stack. qpdf may throw on damage it
// finds while reading the nodes.
std::optional<std::string> excesso_arvore_paginas(
    QPDF& documento, std::size_t limite_paginas = LIMITE_PAGINAS_FICHEIRO,
    std::size_t limite_niveis = LIMITE_NIVEIS_ARVORE_PAGINAS);

}  // namespace zavel::pdf
