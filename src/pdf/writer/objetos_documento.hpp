#pragma once

// Reading a document's page tree and objects with the texts the object model gives for them,
// as the written-piece builder and its page-number stamp need them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/qpdf.hpp"

namespace zavel::pdf {

// qpdf's own wording for an operation on an object of the wrong type.
std::string erro_tipo(std::string_view esperado, QPDFObjectHandle objeto);

// The value (following a reference) as a dictionary.
Resultado<QPDFObjectHandle> ler_dicionario(QPDFObjectHandle objeto);

// The catalog's `Pages` entry, which must be a reference to the root node of the page tree
// (a dictionary: a reference to nothing is no page tree).
Resultado<QPDFObjectHandle> raiz_arvore_paginas(QPDF& documento);

// Page `numero` (from 1) in the depth-first order of the page tree; none out of range.
std::optional<QPDFObjectHandle> pagina_numero(QPDF& documento, std::uint32_t numero);

// A copy of a value in which direct arrays and dictionaries are copied at every depth and
// every reference is replaced by what `referencia` gives for it.
QPDFObjectHandle copiar_valor(QPDFObjectHandle valor,
                              const std::function<QPDFObjectHandle(QPDFObjectHandle)>& referencia);

// An integer or real number as a single-precision float (a real by its own decimal text, so
// it is rounded once).
Resultado<float> ler_numero_float(QPDFObjectHandle objeto);

}  // namespace zavel::pdf
