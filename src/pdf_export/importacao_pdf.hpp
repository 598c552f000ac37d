#pragma once

// Reading the PDFs a manifest names and preparing their pages for the export document.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/documento_pdf.hpp"
#include "pdf/qpdf.hpp"

namespace zavel::pdf_export {

// 210 x 297 mm in points, and how far a base page may be off.
inline constexpr double LARGURA_A4_PT = 595.2755905511812;
inline constexpr double ALTURA_A4_PT = 841.8897637795276;
inline constexpr double TOLERANCIA_A4_PT = 0.5;

// Bounds on the page tree of an input file, checked before qpdf lists its pages. qpdf lists
// a page named twice as a new copy of it, so six bytes of a hostile file ("3 0 R ") cost a
// whole page object; and it walks the tree recursively, so a tree nested a few thousand
// levels deep overflows the stack. Real documents stay far below both: balanced trees of a
// few levels, at most some thousands of pages. Past them the file is refused as unreadable.
inline constexpr std::size_t LIMITE_PAGINAS_FICHEIRO = 100000;
inline constexpr std::size_t LIMITE_NIVEIS_ARVORE_PAGINAS = 256;

// The reason the tree under the catalog's Pages passes one of the bounds, or none. Each node
// is walked once, so loops end; the walk keeps its own stack.
std::optional<std::string> excesso_arvore_paginas(
    QPDF& documento, std::size_t limite_paginas = LIMITE_PAGINAS_FICHEIRO,
    std::size_t limite_niveis = LIMITE_NIVEIS_ARVORE_PAGINAS);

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

// Copies an inherited attribute from the nearest ancestor that has it.
Resultado<void> herdar_atributos(QPDFObjectHandle pagina);

// The A4 test of a base page, by its MediaBox only.
Resultado<void> verificar_a4(QPDFObjectHandle pagina);

// Merges one file's optional-content dictionary (its references already in the export
// document) into the accumulated groups and default configuration.
Resultado<void> fundir_conteudo_opcional(QPDF& documento, QPDFObjectHandle propriedades,
                                         std::vector<QPDFObjectHandle>& ocgs,
                                         std::optional<QPDFObjectHandle>& configuracao);

}  // namespace zavel::pdf_export
