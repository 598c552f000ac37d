#pragma once

// Reading a document's page tree and objects with the texts the object model gives for them,
// as the written-piece builder and its page numbering need them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// The catalog's `Pages` entry, which must be a reference to the root node of the page tree
// (a dictionary: a reference to nothing is no page tree).
Resultado<QPDFObjectHandle> raiz_arvore_paginas(QPDF& documento);

// Page `numero` (from 1) in the depth-first order of the page tree; none out of range.
std::optional<QPDFObjectHandle> pagina_numero(QPDF& documento, std::uint32_t numero);

}  // namespace zavel::pdf
