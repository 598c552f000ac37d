#pragma once

#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf {

// The header version of every file labelled PDF/A-2b, whatever its input declared: PDF/A-2
// is built on PDF 1.7 and takes no 2.0 header.
inline constexpr char VERSAO_PDF_PDFA[] = "1.7";

// Serialises the document as the program writes every PDF: a cross-reference stream (with
// object streams), a line break before every `endstream`, streams stored exactly as they
// are in memory, no encryption, and the trailer's `ID` pair as the document holds it.
// qpdf renumbers objects 1..N and leaves out unreferenced ones; what a reader sees is the
// same. The error is the library's own text.
Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf);

// The same with the header's version forced to `versao` (`VERSAO_PDF_PDFA`); a catalog
// `Version` above it is dropped, so nothing declares the file newer than its header.
Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf, const std::string& versao);

// The same bytes written straight into `ficheiro` from its start as they are produced, so
// the file is never held whole in memory. The error is the library's or the system's text;
// after a failure the file holds a partial PDF.
Resultado<void> gravar_pdf_em_ficheiro(QPDF& qpdf, const platform::FicheiroAberto& ficheiro);

// The same with the header's version forced to `versao`, as above. `falha_do_ficheiro`, when
// given, tells whether a failure was the file's (a write the system refused) rather than the
// library's.
Resultado<void> gravar_pdf_em_ficheiro(QPDF& qpdf, const platform::FicheiroAberto& ficheiro,
                                       const std::string& versao,
                                       bool* falha_do_ficheiro = nullptr);

}  // namespace zavel::pdf
