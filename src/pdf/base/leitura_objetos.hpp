#pragma once

// Reading PDF objects with the texts the object model gives for a value of the wrong type,
// as both the PDF/A documents and the export jobs report them.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// qpdf's own wording for an operation on an object of the wrong type.
std::string erro_tipo(std::string_view esperado, QPDFObjectHandle objeto);

// The value (following a reference) as a dictionary.
Resultado<QPDFObjectHandle> ler_dicionario(QPDFObjectHandle objeto);

// An integer or real number rounded to a single-precision float, the precision the page
// geometry is computed in. qpdf keeps a real as its decimal text; that text is read straight
// into a float, so it is rounded once, whatever the process's locale.
Resultado<float> ler_numero_float(QPDFObjectHandle objeto);

}  // namespace zavel::pdf
