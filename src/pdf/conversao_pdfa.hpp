#pragma once

// Turns a PDF that is neither encrypted nor signed into PDF/A-2b: embeds the TrueType fonts
// it names without embedding, where a font file is found and its licence allows it, and
// finishes the document with aplicar_pdfa. Nothing is written to disk.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"
#include "pdf/base/metadados.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

inline constexpr char CONFORMIDADE_PDFA_2B[] = "PDF/A-2b";

// titulo "Documento convertido", idioma "pt-PT", criador "zavel", the rest empty.
extern const Metadados METADADOS_CONVERSAO;

struct ResultadoConversaoPdfa {
  std::string base64;
  std::string conformidade = CONFORMIDADE_PDFA_2B;
  std::vector<std::string> avisos;  // one per font left unembedded, in the order found
};

// Keys always in the order base64, conformidade, avisos.
nlohmann::ordered_json para_json(const ResultadoConversaoPdfa& r);

// A font dictionary that names a font without carrying its file. Names as UTF-8 text
// (invalid sequences replaced by U+FFFD), without the leading slash.
struct CandidatoFonte {
  std::string subtipo;
  QPDFObjGen objeto;
  std::string nome_base;

  bool operator==(const CandidatoFonte&) const = default;
};

// Type1, TrueType and CIDFont* dictionaries with a name `BaseFont` whose descriptor holds no
// FontFile, FontFile2 or FontFile3, in ascending order of object number and generation.
std::vector<CandidatoFonte> fontes_nao_incorporadas(QPDF& documento);

// Embeds one candidate: the whole font file as `FontFile2` of a new descriptor object (a
// copy of the font's own descriptor, or one built from the font's tables). False when the
// font cannot or may not be embedded; the document may then hold new unreferenced objects.
bool incorporar_fonte(QPDF& documento, const CandidatoFonte& candidato);

// The conversion on the file's bytes: the PDF/A file and the warnings, or the error text.
struct PdfaConvertido {
  std::string pdf;
  std::vector<std::string> avisos;
};
Resultado<PdfaConvertido> converter_bytes_em_pdfa(std::string_view bytes);

// Every embedded font is its own copy of the whole file, so a small file with thousands of
// font dictionaries could ask for gigabytes. One conversion embeds at most this many bytes
// of font files in all: room for hundreds of copies of a common font (a document that names
// its font anew on every page), which no real document needs; past it a font is left
// unembedded with the usual warning.
inline constexpr std::size_t LIMITE_BYTES_FONTES_INCORPORADAS = std::size_t{512} << 20;

// The same with another limit (tests).
Resultado<PdfaConvertido> converter_bytes_em_pdfa(std::string_view bytes,
                                                  std::size_t limite_fontes);

// The same on the PDF as the page sent it (bytes or Base64 text), to Base64 text.
Resultado<ResultadoConversaoPdfa> converter_pdf_recebido_em_pdfa(ConteudoRecebido pdf);

// The same from and to Base64 text, as the page sends and receives files.
Resultado<ResultadoConversaoPdfa> converter_pdf_em_pdfa(const std::string& base64);

}  // namespace zavel::pdf
