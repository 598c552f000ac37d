#pragma once

// The small page-composition layer of the written pieces: a titled document of pages that
// carry text operations in one TrueType font, embedded as a subset. The document is built
// straight in the object model.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/writer/fonte_subconjunto.hpp"

namespace zavel::pdf {

// Millimetres to points in single precision, for generated pages.
inline constexpr float PT_POR_MM_PECA = 2.834646f;

struct IniciarTexto {};
struct SelecionarFonte {
  float tamanho_pt;
};
struct PosicionarTexto {
  float x_pt;
  float y_pt;
};
struct MostrarTexto {
  std::string texto;
};
struct TerminarTexto {};
using OperacaoPagina =
    std::variant<IniciarTexto, SelecionarFonte, PosicionarTexto, MostrarTexto, TerminarTexto>;

struct PaginaComposta {
  double largura_mm = 0;
  double altura_mm = 0;
  std::vector<OperacaoPagina> operacoes;
};

// The content stream of a page's operations (the font is the resource /F1).
std::string conteudo_pagina(const std::vector<OperacaoPagina>& operacoes,
                            const FonteIncorporada& fonte);

// The document: catalog (one-column layout, no page mode, an empty optional-content
// configuration), information dictionary with the title, a random file identifier and the
// pages, whose media, trim and crop boxes are the page size in points.
Resultado<DocumentoPdf> compor_documento(std::string_view titulo, const FicheiroFonte& fonte,
                                         const std::vector<PaginaComposta>& paginas);

}  // namespace zavel::pdf
