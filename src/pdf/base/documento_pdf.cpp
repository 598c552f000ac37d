/*
 * Makes every qpdf document of the program with its warnings silenced, and loads one from memory
 * while keeping its bytes alive beside it.
 */
#include "pdf/base/documento_pdf.hpp"

#include "comum/fronteira.hpp"

namespace zavel::pdf {

std::shared_ptr<QPDF> novo_qpdf() {
  auto qpdf = QPDF::create();
  qpdf->setSuppressWarnings(true);
  return qpdf;
}

std::shared_ptr<QPDF> novo_qpdf_vazio() {
  auto qpdf = novo_qpdf();
  qpdf->emptyPDF();
  return qpdf;
}

Resultado<DocumentoPdf> carregar_pdf_de_bytes(std::string bytes, const std::string& nome,
                                              bool* pede_senha) {
  // Cleared first, so a caller sees false on success and on any failure that is not a password
  // one.
  if (pede_senha) *pede_senha = false;
  return na_fronteira([&]() -> Resultado<DocumentoPdf> {
    DocumentoPdf doc;
    // Shared ownership keeps the buffer that qpdf reads lazily alive for as long as any copy of
    // the DocumentoPdf exists.
    doc.bytes = std::make_shared<const std::string>(std::move(bytes));
    doc.qpdf = novo_qpdf();
    try {
      doc.qpdf->processMemoryFile(nome.c_str(), doc.bytes->data(), doc.bytes->size());
    } catch (const QPDFExc& e) {
      // Only qpdf's exception tells a locked file apart; the boundary still gives its text.
      if (pede_senha) *pede_senha = erro_de_senha(e);
      throw;
    }
    return doc;
  });
}

Resultado<std::string_view> bytes_do_pdf_recebido(ConteudoRecebido& pdf) {
  auto bytes = pdf.bytes();
  if (!bytes) return falha("O PDF em base64 é inválido: " + bytes.erro());
  return bytes;
}

bool erro_de_senha(const QPDFExc& e) {
  return e.getErrorCode() == qpdf_e_password;
}

}  // namespace zavel::pdf
