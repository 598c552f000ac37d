#pragma once

#include <string>

#include "comum/resultado.hpp"
#include "pdf/qpdf.hpp"

namespace zavel::pdf {

// Serialises the document as the program writes every PDF: a cross-reference stream (with
// object streams), a line break before every `endstream`, streams stored exactly as they
// are in memory, no encryption, and the trailer's `ID` pair as the document holds it.
// qpdf renumbers objects 1..N and leaves out unreferenced ones; what a reader sees is the
// same. The error is the library's own text.
Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf);

// The same with the header's version forced to `versao` ("1.7").
Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf, const std::string& versao);

}  // namespace zavel::pdf
