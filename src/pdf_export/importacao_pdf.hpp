#pragma once

// Reading the PDFs a manifest names and preparing their pages for the export document.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf_export {

// 210 x 297 mm in points, and how far a base page may be off.
inline constexpr double LARGURA_A4_PT = 595.2755905511812;
inline constexpr double ALTURA_A4_PT = 841.8897637795276;
inline constexpr double TOLERANCIA_A4_PT = 0.5;

// The page-tree bounds every PDF read from outside is held to.
using pdf::excesso_arvore_paginas;
using pdf::LIMITE_NIVEIS_ARVORE_PAGINAS;
using pdf::LIMITE_PAGINAS_FICHEIRO;

std::string erro_abrir_pdf(const std::string& caminho, const std::string& erro);
std::string erro_pagina_origem_inexistente(std::uint32_t indice, const std::string& caminho);

// One input file, loaded and checked, with its pages in page-tree order.
struct FicheiroImportado {
  std::string caminho;  // as the manifest wrote it
  pdf::DocumentoPdf documento;
  std::vector<QPDFObjectHandle> paginas;
  std::optional<QPDFObjectHandle> conteudo_opcional;  // a copy of the catalog's OCProperties
};

// Reads and parses the file, refuses encrypted and page-less files, writes the inherited
// Resources, MediaBox, CropBox and Rotate onto every page and, for the base file, checks
// that every page is A4.
Resultado<FicheiroImportado> importar_ficheiro(const std::string& caminho, bool eh_base);

// The A4 test of a base page, by its MediaBox only.
Resultado<void> verificar_a4(QPDFObjectHandle pagina);

// Merges one file's optional-content dictionary (its references already in the export
// document) into the accumulated groups and default configuration.
Resultado<void> fundir_conteudo_opcional(QPDF& documento, QPDFObjectHandle propriedades,
                                         std::vector<QPDFObjectHandle>& ocgs,
                                         std::optional<QPDFObjectHandle>& configuracao);

}  // namespace zavel::pdf_export
