/*
 * Declares how a manifest is read from JSON. Each Registo specialisation gives a record's name and
 * a tuple of its fields, each bound to its member pointer and marked obrigatorio or por_omissao,
 * some with a default text. Etiquetado describes the page variant, chosen by a "tipo" tag.
 * ler_manifesto hands the whole value to json::ler<Manifesto>, and FormaPalavrasChave is the form
 * given to the keywords field in place of the plain string list.
 */
#pragma once

// How a manifest and its records are read from the page's JSON value.

#include "comum/resultado.hpp"
#include "json/leitura.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

// The parsed JSON value of one manifest argument, or the reader's problem text.
Resultado<Manifesto> ler_manifesto(const json::Json& valor);

// The keywords: one string (none when empty) or a list of strings.
struct FormaPalavrasChave {
  // Passes two forms to ler_sem_etiqueta under the name "PalavrasChave": a single keyword, where
  // an empty string means none, and a list of strings.
  static json::Leitura ler(const json::Json& valor, std::vector<std::string>& destino,
                           json::Origem origem);
};

}  // namespace zavel::pdf_export

namespace zavel::json {

template <>
struct Registo<pdf_export::Manifesto> {
  using M = pdf_export::Manifesto;
  static constexpr std::string_view nome = "struct Manifesto";
  // versao is only read here and is not compared with VERSAO_MANIFESTO. Only marcadores and
  // ligacoesIndice use por_omissao.
  static constexpr auto campos = std::tuple{obrigatorio("versao", &M::versao),
                                            obrigatorio("saida", &M::saida),
                                            obrigatorio("metadados", &M::metadados),
                                            obrigatorio("paginasBase", &M::paginasBase),
                                            obrigatorio("paginas", &M::paginas),
                                            por_omissao("marcadores", &M::marcadores),
                                            por_omissao("ligacoesIndice", &M::ligacoesIndice)};
};

template <>
struct Registo<pdf::Metadados> {
  using M = pdf::Metadados;
  static constexpr std::string_view nome = "struct Metadados";
  // Only titulo is obrigatorio. idioma defaults to "pt-PT" and criador to "zavel", and
  // palavrasChave takes either of FormaPalavrasChave's forms.
  static constexpr auto campos =
      std::tuple{obrigatorio("titulo", &M::titulo),
                 por_omissao("autor", &M::autor),
                 por_omissao("assunto", &M::assunto),
                 por_omissao<pdf_export::FormaPalavrasChave>("palavrasChave", &M::palavrasChave),
                 por_omissao("idioma", &M::idioma, "pt-PT"),
                 por_omissao("criador", &M::criador, "zavel")};
};

template <>
struct Etiquetado<pdf_export::Pagina> {
  static constexpr std::string_view nome = "internally tagged enum Pagina";
  static constexpr std::string_view etiqueta = "tipo";
  static constexpr auto variante = &pdf_export::Pagina::conteudo;
  // Lists the tag values in the order of the variant's alternatives, Base then Externo, so this
  // list and Pagina::conteudo must stay in step.
  static constexpr std::array<std::string_view, 2> nomes{"base", "externo"};
};

template <>
struct Registo<pdf_export::Pagina::Base> {
  using M = pdf_export::Pagina::Base;
  static constexpr std::string_view nome = "struct variant Pagina::Base";
  // Both fields are obrigatorio: n is the 1-based output position and indiceBase is the 0-based
  // page in the base PDF.
  static constexpr auto campos =
      std::tuple{obrigatorio("n", &M::n), obrigatorio("indiceBase", &M::indiceBase)};
};

template <>
struct Registo<pdf_export::Pagina::Externo> {
  using M = pdf_export::Pagina::Externo;
  static constexpr std::string_view nome = "struct variant Pagina::Externo";
  // carimbo is the only por_omissao field, so an external page without a stamp omits it.
  static constexpr auto campos = std::tuple{obrigatorio("n", &M::n),
                                            obrigatorio("ficheiro", &M::ficheiro),
                                            obrigatorio("paginaOrigem", &M::paginaOrigem),
                                            obrigatorio("larguraMm", &M::larguraMm),
                                            obrigatorio("alturaMm", &M::alturaMm),
                                            por_omissao("carimbo", &M::carimbo)};
};

template <>
struct Registo<pdf_export::Carimbo> {
  using M = pdf_export::Carimbo;
  static constexpr std::string_view nome = "struct Carimbo";
  // ficheiroFonte and ancora use por_omissao with no default text. cor falls back to "#000000" and
  // alinhamento to "direita".
  static constexpr auto campos = std::tuple{obrigatorio("texto", &M::texto),
                                            obrigatorio("xMm", &M::xMm),
                                            obrigatorio("yMm", &M::yMm),
                                            obrigatorio("tamanhoPt", &M::tamanhoPt),
                                            obrigatorio("fonte", &M::fonte),
                                            por_omissao("ficheiroFonte", &M::ficheiroFonte),
                                            por_omissao("cor", &M::cor, "#000000"),
                                            por_omissao("alinhamento", &M::alinhamento, "direita"),
                                            por_omissao("ancora", &M::ancora)};
};

template <>
struct Registo<pdf_export::Marcador> {
  using M = pdf_export::Marcador;
  static constexpr std::string_view nome = "struct Marcador";
  // All four fields are obrigatorio. nivel is stored in a std::uint8_t, and criar_marcadores
  // checks its nesting.
  static constexpr auto campos =
      std::tuple{obrigatorio("titulo", &M::titulo), obrigatorio("nivel", &M::nivel),
                 obrigatorio("pagina", &M::pagina), obrigatorio("yMm", &M::yMm)};
};

template <>
struct Registo<pdf_export::LigacaoIndice> {
  using M = pdf_export::LigacaoIndice;
  static constexpr std::string_view nome = "struct LigacaoIndice";
  // Both page numbers are 1-based output pages, and criar_ligacoes_indice indexes the output pages
  // with them minus one.
  static constexpr auto campos = std::tuple{obrigatorio("paginaOrigem", &M::paginaOrigem),
                                            obrigatorio("retanguloMm", &M::retanguloMm),
                                            obrigatorio("paginaDestino", &M::paginaDestino)};
};

}  // namespace zavel::json
