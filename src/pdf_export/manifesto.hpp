#pragma once

// The description of one PDF that an export builds: where it goes, its document information,
// the base PDF, the output pages in order, its bookmarks and its index links.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdf/base/metadados.hpp"

namespace zavel::pdf_export {

inline constexpr std::uint32_t VERSAO_MANIFESTO = 1;

// The finishing step's own record: the manifest hands it over as read.
using Metadados = pdf::Metadados;

// The stamp drawn on an external page.
struct Carimbo {
  std::string texto;
  double xMm = 0;
  double yMm = 0;
  double tamanhoPt = 0;
  std::string fonte;
  std::string ficheiroFonte;  // empty: none
  std::string cor;
  std::string alinhamento;
  std::optional<std::string> ancora;  // "rodape" or "margem"

  bool operator==(const Carimbo&) const = default;
};

// A page of the base PDF.
struct PaginaBase {
  std::uint32_t n = 0;           // 1-based position in `paginas`
  std::uint32_t indiceBase = 0;  // 0-based page index in the base PDF

  bool operator==(const PaginaBase&) const = default;
};

// A page of an external PDF, which may carry a stamp.
struct PaginaExterno {
  std::uint32_t n = 0;             // 1-based position in `paginas`
  std::string ficheiro;            // path of the external PDF
  std::uint32_t paginaOrigem = 0;  // 0-based page index in that file
  double larguraMm = 0;
  double alturaMm = 0;
  std::optional<Carimbo> carimbo;

  bool operator==(const PaginaExterno&) const = default;
};

// One output page, of either kind.
struct Pagina {
  using Base = PaginaBase;
  using Externo = PaginaExterno;

  std::variant<Base, Externo> conteudo;

  bool operator==(const Pagina&) const = default;
};

// The page's `n`, whatever its kind.
std::uint32_t numero_pagina(const Pagina& pagina);

struct Marcador {
  std::string titulo;
  std::uint8_t nivel = 0;
  std::uint32_t pagina = 0;  // 1-based output page
  double yMm = 0;            // from the top edge of that page's visible box

  bool operator==(const Marcador&) const = default;
};

// x and y of the top-left corner, then width and height, in millimetres.
using RetanguloMm = std::array<double, 4>;

struct LigacaoIndice {
  std::uint32_t paginaOrigem = 0;  // 1-based output page carrying the link
  RetanguloMm retanguloMm{};
  std::uint32_t paginaDestino = 0;  // 1-based output page the link opens

  bool operator==(const LigacaoIndice&) const = default;
};

struct Manifesto {
  std::uint32_t versao = 0;
  std::string saida;
  Metadados metadados;
  std::string paginasBase;
  std::vector<Pagina> paginas;
  std::vector<Marcador> marcadores;
  std::vector<LigacaoIndice> ligacoesIndice;

  bool operator==(const Manifesto&) const = default;
};

}  // namespace zavel::pdf_export
