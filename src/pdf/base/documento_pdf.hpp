#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// A document loaded from bytes in memory; the bytes must outlive the object model, which
// reads them lazily.
struct DocumentoPdf {
  std::shared_ptr<const std::string> bytes;
  std::shared_ptr<QPDF> qpdf;
};

// A new qpdf document, empty, whose warnings are kept off the standard error stream (they
// remain available through QPDF::getWarnings). Every document of the program is made here:
// qpdf prints a warning of a document that was not told otherwise, a damaged content stream
// parsed in a scratch document included.
std::shared_ptr<QPDF> novo_qpdf();

// A new empty document (`emptyPDF`) made by `novo_qpdf`.
std::shared_ptr<QPDF> novo_qpdf_vazio();

// Loads the bytes with qpdf's warnings kept off the standard error stream (they remain
// available through QPDF::getWarnings). The error is the library's own text; `pede_senha`,
// when given, tells whether the failure was a file locked with a user password.
Resultado<DocumentoPdf> carregar_pdf_de_bytes(std::string bytes, const std::string& nome,
                                              bool* pede_senha = nullptr);

// The bytes of a PDF the page sent; "O PDF em base64 é inválido: " and the decoder's text when
// its Base64 text does not decode.
Resultado<std::string_view> bytes_do_pdf_recebido(ConteudoRecebido& pdf);

// True when the failure of a load is a wrong or missing password.
bool erro_de_senha(const QPDFExc& e);

}  // namespace zavel::pdf
