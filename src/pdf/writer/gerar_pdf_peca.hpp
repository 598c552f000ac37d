#pragma once

// Turns a written piece into the bytes of a PDF/A-2b file: each sheet's document appended in
// order (generated text pages, external pages with their page numbers drawn when asked),
// then the sRGB output intent, the XMP packet and the index's outline tree. Reads the files
// the piece names and writes none.

#include <optional>
#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

inline constexpr auto& VERSAO_PDF_PECA = VERSAO_PDF_PDFA;

// "Não foi possível finalizar o PDF: {erro}"
std::string erro_finalizar_pdf(const std::string& erro);

// Everything but the serialisation: the accumulated document as it will be written (it
// still holds the objects no page refers to any more). The builder's boundary: what qpdf
// throws while the sheets are read, joined, stamped and indexed ends here with its own text.
Resultado<DocumentoPdf> montar_documento_peca(const ExportarPecaPayload& peca);

Resultado<std::string> gerar_pdf_peca(const ExportarPecaPayload& peca);

}  // namespace zavel::pdf
