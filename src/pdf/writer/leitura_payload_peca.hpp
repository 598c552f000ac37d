/*
 * The `Registo` specialisations give each record a name and a tuple of fields that tie JSON keys
 * to members, marked `obrigatorio`, `opcional` or `por_omissao`. A `por_omissao` entry with a
 * third argument names the value the member takes, and nested records are read through their own
 * entries.
 */
#pragma once

// How a written piece and its records are read from the page's JSON values.

#include <vector>

#include "comum/resultado.hpp"
#include "json/leitura.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

Resultado<ExportarPecaPayload> ler_exportar_peca_payload(const json::Json& valor);

// Each of these reads a whole JSON array of its record.
Resultado<std::vector<FolhaPayload>> ler_folha_payload(const json::Json& valor);
Resultado<std::vector<TextoPayload>> ler_texto_payload(const json::Json& valor);
Resultado<std::vector<ItemIndicePayload>> ler_item_indice_payload(const json::Json& valor);

}  // namespace zavel::pdf

namespace zavel::json {

template <>
struct Registo<pdf::ExportarPecaPayload> {
  using M = pdf::ExportarPecaPayload;
  static constexpr std::string_view nome = "struct ExportarPecaPayload";
  // `destino` may be absent here: `gravar_peca_pdf` rejects a piece without it, and
  // `gravar_lote_pecas` fills it in for each piece.
  static constexpr auto campos =
      std::tuple{obrigatorio("titulo", &M::titulo),  opcional("destino", &M::destino),
                 obrigatorio("folhas", &M::folhas),  por_omissao("indice", &M::indice),
                 opcional("fonteTtf", &M::fonteTtf), opcional("perfilIcc", &M::perfilIcc)};
};

template <>
struct Registo<pdf::FolhaPayload> {
  using M = pdf::FolhaPayload;
  static constexpr std::string_view nome = "struct FolhaPayload";
  // `carimboAtivo` defaults to false, so the pages of an external PDF get a drawn number only when
  // it is set.
  static constexpr auto campos = std::tuple{obrigatorio("tipoFolha", &M::tipoFolha),
                                            obrigatorio("larguraMm", &M::larguraMm),
                                            obrigatorio("alturaMm", &M::alturaMm),
                                            por_omissao("textos", &M::textos),
                                            por_omissao("referencias", &M::referencias),
                                            opcional("pdfExterno", &M::pdfExterno),
                                            opcional("paginaPdf", &M::paginaPdf),
                                            por_omissao("carimboAtivo", &M::carimboAtivo, false)};
};

template <>
struct Registo<pdf::TextoPayload> {
  using M = pdf::TextoPayload;
  static constexpr std::string_view nome = "struct TextoPayload";
  // `tamanhoPt` defaults to 11.0, and the writer's validation still requires it to be finite and
  // positive.
  static constexpr auto campos =
      std::tuple{obrigatorio("texto", &M::texto), obrigatorio("xMm", &M::xMm),
                 obrigatorio("yMm", &M::yMm), por_omissao("tamanhoPt", &M::tamanhoPt, 11.0)};
};

template <>
struct Registo<pdf::ItemIndicePayload> {
  using M = pdf::ItemIndicePayload;
  static constexpr std::string_view nome = "struct ItemIndicePayload";
  // An absent `nivel` is treated as level 0 by `criar_indice_peca`.
  static constexpr auto campos =
      std::tuple{obrigatorio("titulo", &M::titulo), obrigatorio("pagina", &M::pagina),
                 opcional("nivel", &M::nivel)};
};

}  // namespace zavel::json
