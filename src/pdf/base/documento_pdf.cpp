#include "pdf/base/documento_pdf.hpp"

#include <exception>

namespace zavel::pdf {

Resultado<DocumentoPdf> carregar_pdf_de_bytes(std::string bytes, const std::string& nome,
                                              bool* pede_senha) {
  if (pede_senha) *pede_senha = false;
  DocumentoPdf doc;
  doc.bytes = std::make_shared<const std::string>(std::move(bytes));
  try {
    doc.qpdf = QPDF::create();
    doc.qpdf->setSuppressWarnings(true);
    doc.qpdf->processMemoryFile(nome.c_str(), doc.bytes->data(), doc.bytes->size());
  } catch (const QPDFExc& e) {
    if (pede_senha) *pede_senha = erro_de_senha(e);
    return falha(e.what());
  } catch (const std::exception& e) {
    return falha(e.what());
  }
  return doc;
}

bool erro_de_senha(const QPDFExc& e) {
  return e.getErrorCode() == qpdf_e_password;
}

}  // namespace zavel::pdf
