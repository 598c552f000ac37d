#pragma once

// Reading a document's page tree and objects with the texts the object model gives for them,
// as the written-piece builder and its page-number stamp need them.

#include <cstdint>
#include <functional>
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

using TrocaObjeto = std::function<QPDFObjectHandle(QPDFObjectHandle)>;

// A copy of a value in which direct arrays and dictionaries are copied at every depth and
// every reference is replaced by what `referencia` gives for it. A direct number, name,
// string, boolean or null is copied, or, inside an array or dictionary, replaced by what
// `escalar` gives for it when given.
QPDFObjectHandle copiar_valor(QPDFObjectHandle valor, const TrocaObjeto& referencia,
                              const TrocaObjeto& escalar = nullptr);

}  // namespace zavel::pdf
