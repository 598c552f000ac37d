/*
 * Tests `ler_manifesto`, which turns a JSON value into a `Manifesto`. Each record may be an object
 * with named keys or an array in field order. Omitted optional fields take defaults. A value that
 * does not fit gives the text of the first problem found, in one of a few fixed forms.
 * `manifesto_completo` is the base that the table-driven cases change through JSON pointers. One
 * test replaces every node with odd values, and the last reads manifests through the `json`
 * argument helpers, which prefix the command and key.
 */
#include "pdf_export/leitura_manifesto.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/argumentos.hpp"
#include "nome_caso.hpp"

namespace zavel::pdf_export {
namespace {

using json::Json;

// A manifest that uses every record: a base page, an external page with a stamp, a bookmark
// and an index link.
Json manifesto_completo() {
  // Both page kinds, every optional metadata field, a full stamp, one bookmark and one link. The
  // external page's fields are at index 1 of "paginas", which the cases below address by pointer.
  return Json::parse(R"({
    "versao": 1,
    "saida": "C:\\saida\\a.pdf",
    "metadados": {"titulo": "Processo", "autor": "Ana", "assunto": "Recurso",
                  "palavrasChave": ["a", "b"], "idioma": "pt-BR", "criador": "outro"},
    "paginasBase": "base.pdf",
    "paginas": [
      {"tipo": "base", "n": 1, "indiceBase": 0},
      {"tipo": "externo", "n": 2, "ficheiro": "e.pdf", "paginaOrigem": 3,
       "larguraMm": 210, "alturaMm": 297.5,
       "carimbo": {"texto": "p. 2", "xMm": 10, "yMm": 5.5, "tamanhoPt": 9, "fonte": "Arial",
                   "ficheiroFonte": "arial.ttf", "cor": "#ff0000", "alinhamento": "esquerda",
                   "ancora": "rodape"}}
    ],
    "marcadores": [{"titulo": "Início", "nivel": 1, "pagina": 1, "yMm": 0}],
    "ligacoesIndice": [{"paginaOrigem": 1, "retanguloMm": [1, 2, 3, 4], "paginaDestino": 2}]
  })");
}

// Every field comes out with the JSON's value. `numero_pagina` gives the n of an external page as
// well as a base one.
TEST(LerManifesto, LeTodosOsRegistos) {
  const auto lido = ler_manifesto(manifesto_completo());
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->versao, 1u);
  EXPECT_EQ(lido->saida, "C:\\saida\\a.pdf");
  EXPECT_EQ(lido->metadados,
            (Metadados{"Processo", "Ana", "Recurso", {"a", "b"}, "pt-BR", "outro"}));
  EXPECT_EQ(lido->paginasBase, "base.pdf");
  ASSERT_EQ(lido->paginas.size(), 2u);
  EXPECT_EQ(lido->paginas[0], (Pagina{PaginaBase{1, 0}}));
  const Carimbo carimbo{"p. 2", 10, 5.5, 9, "Arial", "arial.ttf", "#ff0000", "esquerda", "rodape"};
  EXPECT_EQ(lido->paginas[1], (Pagina{PaginaExterno{2, "e.pdf", 3, 210, 297.5, carimbo}}));
  EXPECT_EQ(numero_pagina(lido->paginas[1]), 2u);
  EXPECT_EQ(lido->marcadores, (std::vector<Marcador>{{"Início", 1, 1, 0}}));
  EXPECT_EQ(lido->ligacoesIndice, (std::vector<LigacaoIndice>{{1, {1, 2, 3, 4}, 2}}));
}

// With only "titulo", metadata gets an empty author, subject and keywords, plus "pt-PT" and
// "zavel". Absent bookmark and link lists read as empty.
TEST(LerManifesto, OMaisPequenoTomaOsValoresPorOmissao) {
  const auto lido = ler_manifesto(Json::parse(
      R"({"versao":1,"saida":"a.pdf","metadados":{"titulo":"T"},"paginasBase":"b.pdf",
          "paginas":[{"tipo":"base","n":1,"indiceBase":0}]})"));
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->metadados, (Metadados{"T", "", "", {}, "pt-PT", "zavel"}));
  EXPECT_TRUE(lido->marcadores.empty());
  EXPECT_TRUE(lido->ligacoesIndice.empty());

  // The same manifest in array form reads to the same record.
  const auto em_lista = ler_manifesto(Json::parse(R"([1,"a.pdf",["T"],"b.pdf",[["base",1,0]]])"));
  ASSERT_TRUE(em_lista) << em_lista.erro();
  EXPECT_EQ(*em_lista, *lido);
}

// Positions follow the object form's field order, nested all the way down, including the page kind
// first and the stamp's nine fields.
TEST(LerManifesto, CadaRegistoSeLeTambemEmLista) {
  const auto lido = ler_manifesto(Json::parse(R"([1, "C:\\saida\\a.pdf",
      ["Processo", "Ana", "Recurso", ["a", "b"], "pt-BR", "outro"], "base.pdf",
      [["base", 1, 0],
       ["externo", 2, "e.pdf", 3, 210, 297.5,
        ["p. 2", 10, 5.5, 9, "Arial", "arial.ttf", "#ff0000", "esquerda", "rodape"]]],
      [["Início", 1, 1, 0]],
      [[1, [1, 2, 3, 4], 2]]])"));
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(*lido, *ler_manifesto(manifesto_completo()));
}

// Only the first five stamp fields are given, in both forms. The font file reads empty, the colour
// "#000000", the alignment "direita", and the anchor none.
TEST(LerManifesto, CarimboSemOsCamposComValorPorOmissao) {
  for (const char* carimbo :
       {R"({"texto":"","xMm":1,"yMm":2,"tamanhoPt":3,"fonte":"F"})", R"(["",1,2,3,"F"])"}) {
    Json valor = manifesto_completo();
    valor["paginas"][1]["carimbo"] = Json::parse(carimbo);
    const auto lido = ler_manifesto(valor);
    ASSERT_TRUE(lido) << lido.erro();
    const auto& externo = std::get<PaginaExterno>(lido->paginas[1].conteudo);
    EXPECT_EQ(externo.carimbo, (Carimbo{"", 1, 2, 3, "F", "", "#000000", "direita", {}}));
  }
}

// A keywords value as JSON text and the list it must read to.
struct Palavras {
  const char* json;
  std::vector<std::string> lidas;
};

// Used by gtest to print the parameter when a case fails, writing the case's JSON text through
// `escrever_nome_caso`.
void PrintTo(const Palavras& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.json, saida);
}

class PalavrasChave : public ::testing::TestWithParam<Palavras> {};

TEST_P(PalavrasChave, UmTextoOuUmaListaDeTextos) {
  Json valor = manifesto_completo();
  valor["metadados"]["palavrasChave"] = Json::parse(GetParam().json);
  const auto lido = ler_manifesto(valor);
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->metadados.palavrasChave, GetParam().lidas);
}

// A single text becomes a one-item list, and an empty text becomes an empty list. Inside a list,
// an empty text is kept as an item.
INSTANTIATE_TEST_SUITE_P(LerManifesto, PalavrasChave,
                         ::testing::Values(Palavras{R"("civil")", {"civil"}}, Palavras{R"("")", {}},
                                           Palavras{R"(["a",""])", {"a", ""}}, Palavras{"[]", {}}));

// One change to the complete manifest (a JSON pointer and the new value, or none to remove the
// key) and the reader's text that it must give ("" when the manifest still reads).
struct Mudanca {
  const char* caminho;
  // nullopt removes the key instead of setting it.
  std::optional<const char*> valor;
};

struct CasoLeitura {
  std::vector<Mudanca> mudancas;
  const char* esperado;
};

// Prints each change's pointer and value, with "-" for a removal.
void PrintTo(const CasoLeitura& caso, std::ostream* saida) {
  for (const auto& m : caso.mudancas) {
    teste::escrever_nome_caso(m.caminho, saida);
    teste::escrever_nome_caso(m.valor.value_or("-"), saida);
  }
}

class ProblemasDeLeitura : public ::testing::TestWithParam<CasoLeitura> {};

// Changes are applied in order to a copy of the complete manifest. An expected "" means the
// manifest must still read; otherwise the first problem's text must match exactly.
TEST_P(ProblemasDeLeitura, DaOTextoDoPrimeiroProblema) {
  Json valor = manifesto_completo();
  for (const auto& mudanca : GetParam().mudancas) {
    const Json::json_pointer ponteiro(mudanca.caminho);
    if (mudanca.valor) {
      valor[ponteiro] = Json::parse(*mudanca.valor);
    } else {
      // Erasing by the last token works on an object parent. Every removal in the tables names an
      // object key.
      valor[ponteiro.parent_pointer()].erase(ponteiro.back());
    }
  }
  const auto lido = ler_manifesto(valor);
  EXPECT_EQ(lido ? "" : lido.erro(), GetParam().esperado);
}

// Shorthand for a case with a single change.
CasoLeitura caso(const char* caminho, std::optional<const char*> valor, const char* esperado) {
  return {{{caminho, valor}}, esperado};
}

// Marks a change as a removal.
constexpr std::nullopt_t SEM = std::nullopt;

// Notable accepted values: versao 2, since reading does not check the version; a width of -1e300;
// a null stamp or anchor; and an unknown page key. The page kind is read before its other fields,
// so a wrong n or indiceBase beside a missing tipo still reports the missing tipo. For an empty
// array, the kind itself is reported missing. The order cases show type errors in keys come before
// missing fields, and among pages the first bad one decides.
INSTANTIATE_TEST_SUITE_P(
    LerManifesto, ProblemasDeLeitura,
    ::testing::Values(
        // Integers.
        caso("/versao", "1.0", "invalid type: floating point `1.0`, expected u32"),
        caso("/versao", "-1", "invalid value: integer `-1`, expected u32"),
        caso("/versao", "4294967296", "invalid value: integer `4294967296`, expected u32"),
        caso("/versao", "2", ""),
        caso("/marcadores/0/nivel", "256", "invalid value: integer `256`, expected u8"),
        caso("/marcadores/0/nivel", "0", ""),
        caso("/paginas/0/indiceBase", "\"0\"", "invalid type: string \"0\", expected u32"),
        // Texts and numbers.
        caso("/saida", "null", "invalid type: null, expected a string"),
        caso("/metadados/autor", "null", "invalid type: null, expected a string"),
        caso("/paginas/1/larguraMm", "\"210\"", "invalid type: string \"210\", expected f64"),
        caso("/paginas/1/larguraMm", "-1e300", ""),
        // Lists and defaults.
        caso("/paginas", "null", "invalid type: null, expected a sequence"),
        caso("/marcadores", "null", "invalid type: null, expected a sequence"),
        caso("/ligacoesIndice", "{}", "invalid type: map, expected a sequence"),
        caso("/marcadores", SEM, ""), caso("/ligacoesIndice", SEM, ""),
        caso("/metadados/palavrasChave", "null",
             "data did not match any variant of untagged enum PalavrasChave"),
        caso("/metadados/palavrasChave", "[\"a\",1]",
             "data did not match any variant of untagged enum PalavrasChave"),
        caso("/metadados/palavrasChave", "7",
             "data did not match any variant of untagged enum PalavrasChave"),
        // Records.
        caso("/metadados", "\"x\"", "invalid type: string \"x\", expected struct Metadados"),
        caso("/metadados/titulo", SEM, "missing field `titulo`"),
        caso("", "true", "invalid type: boolean `true`, expected struct Manifesto"),
        caso("/marcadores/0", "3", "invalid type: integer `3`, expected struct Marcador"),
        caso("/ligacoesIndice/0", "null", "invalid type: null, expected struct LigacaoIndice"),
        caso("/paginas/1/carimbo", "\"c\"", "invalid type: string \"c\", expected struct Carimbo"),
        caso("/paginas/1/carimbo", "null", ""), caso("/paginas/1/carimbo/ancora", "null", ""),
        caso("/paginas/1/carimbo/ancora", "5", "invalid type: integer `5`, expected a string"),
        caso("/paginas/1/carimbo/fonte", SEM, "missing field `fonte`"),
        caso("/paginas/1/desconhecida", "[1]", ""),
        // Pages: the kind first, then the kind's fields.
        caso("/paginas/0/tipo", SEM, "missing field `tipo`"),
        caso("/paginas/0", R"({"n":"x","indiceBase":-1})", "missing field `tipo`"),
        caso("/paginas/0/tipo", "\"Base\"", "unknown variant `Base`, expected `base` or `externo`"),
        caso("/paginas/0/tipo", "3", "invalid type: integer `3`, expected variant identifier"),
        caso("/paginas/0", "5",
             "invalid type: integer `5`, expected internally tagged enum Pagina"),
        caso("/paginas/0", "null", "invalid type: null, expected internally tagged enum Pagina"),
        caso("/paginas/0", R"({"tipo":"base"})", "missing field `n`"),
        caso("/paginas/0/indiceBase", SEM, "missing field `indiceBase`"),
        caso("/paginas/1/larguraMm", SEM, "missing field `larguraMm`"),
        caso("/paginas/0/tipo", "\"externo\"", "missing field `ficheiro`"),
        // Link areas.
        caso("/ligacoesIndice/0/retanguloMm", "[1,2,3]",
             "invalid length 3, expected an array of length 4"),
        caso("/ligacoesIndice/0/retanguloMm", "[1,2,3,4,5]",
             "invalid length 5, expected fewer elements in array"),
        caso("/ligacoesIndice/0/retanguloMm", R"({"x":1})",
             "invalid type: map, expected an array of length 4"),
        caso("/ligacoesIndice/0/retanguloMm", R"([1,2,"3",4])",
             "invalid type: string \"3\", expected f64"),
        // Array forms that end too early or run too long.
        caso("", R"([1,"a.pdf",["T"],"b.pdf"])",
             "invalid length 4, expected struct Manifesto with 7 elements"),
        caso("", R"([1,"a.pdf",["T"],"b.pdf",[],[],[],0])",
             "invalid length 8, expected fewer elements in array"),
        caso("/metadados", "[]", "invalid length 0, expected struct Metadados with 6 elements"),
        caso("/metadados", R"(["T","","",[],"pt","z",0])",
             "invalid length 7, expected fewer elements in array"),
        caso("/paginas/0", R"(["base",1])",
             "invalid length 1, expected struct variant Pagina::Base with 2 elements"),
        caso("/paginas/0", R"(["base",1,0,5])",
             "invalid length 3, expected 2 elements in sequence"),
        caso("/paginas/0", "[]", "missing field `tipo`"),
        caso("/paginas/1", R"(["externo",2,"e.pdf",0,210])",
             "invalid length 4, expected struct variant Pagina::Externo with 6 elements"),
        caso("/paginas/1", R"(["externo",2,"e.pdf",0,210,297])", ""),
        caso("/paginas/1", R"(["externo",2,"e.pdf",0,210,297,null,1])",
             "invalid length 7, expected 6 elements in sequence"),
        caso("/paginas/1/carimbo", R"(["t",1,2,3])",
             "invalid length 4, expected struct Carimbo with 9 elements"),
        caso("/paginas/1/carimbo", R"(["t",1,2,3,"F","","#000000","direita",null,0])",
             "invalid length 10, expected 9 elements in sequence"),
        caso("/marcadores/0", R"(["m",1])",
             "invalid length 2, expected struct Marcador with 4 elements"),
        caso("/marcadores/0", R"(["m",1,1,0,0])",
             "invalid length 5, expected fewer elements in array"),
        caso("/ligacoesIndice/0", R"([1,[1,2,3,4]])",
             "invalid length 2, expected struct LigacaoIndice with 3 elements"),
        caso("/ligacoesIndice/0", R"([1,[1,2,3,4],1,1])",
             "invalid length 4, expected fewer elements in array"),
        // Order: keys in ascending byte order, missing fields last and in declaration order.
        CasoLeitura{{{"/saida", "1"}, {"/marcadores", "1"}},
                    "invalid type: integer `1`, expected a sequence"},
        CasoLeitura{{{"/versao", SEM}, {"/saida", "5"}},
                    "invalid type: integer `5`, expected a string"},
        CasoLeitura{{{"/paginas", SEM}, {"/saida", SEM}}, "missing field `saida`"},
        CasoLeitura{{{"", "{}"}}, "missing field `versao`"},
        CasoLeitura{{{"/metadados/titulo", SEM}, {"/metadados/criador", "1"}},
                    "invalid type: integer `1`, expected a string"},
        CasoLeitura{{{"/paginas/1/n", "-1"}, {"/paginas/1/alturaMm", "null"}},
                    "invalid type: null, expected f64"},
        CasoLeitura{{{"/paginas/1/n", SEM}, {"/paginas/1/ficheiro", SEM}}, "missing field `n`"},
        // The first page that cannot be read decides.
        CasoLeitura{{{"/paginas/0/n", "-1"}, {"/paginas/1/n", "\"x\""}},
                    "invalid value: integer `-1`, expected u32"}));

// The first "versao" would fail as u32, so success shows the later value is the one the reader
// sees.
TEST(LerManifesto, UmaChaveRepetidaFicaComOUltimoValor) {
  const auto lido = ler_manifesto(Json::parse(
      R"({"versao":"x","versao":1,"saida":"a.pdf","metadados":{"titulo":"T"},
          "paginasBase":"b.pdf","paginas":[{"tipo":"base","n":1,"indiceBase":0}]})"));
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->versao, 1u);
}

}  // namespace
}  // namespace zavel::pdf_export

namespace zavel::pdf_export {
namespace {

// Every node of the manifest replaced by each odd value: the reader answers a value or one of
// its standard texts, never anything else.
TEST(LerManifesto, QualquerValorEmQualquerLugarDaUmaRespostaConhecida) {
  // `flatten` gives one pointer per leaf. Each leaf and each of its ancestors, but not the root,
  // is replaced in turn by each of 15 odd values.
  const Json completo = manifesto_completo();
  const Json estranhos = Json::parse(
      R"([null, true, -1, 0, 18446744073709551615, 1e308, -0.0, "", "\u0000x", [], {},
          [[[[[]]]]], {"tipo": "externo"}, ["externo"], [null, null, null, null]])");
  // The six prefixes a reader message may start with.
  const char* formas[] = {"missing field `", "invalid type: ",    "invalid value: ",
                          "invalid length ", "unknown variant `", "data did not match"};
  std::size_t lugares = 0;
  const Json folhas = completo.flatten();
  for (const auto& [caminho, _] : folhas.items()) {
    Json::json_pointer ponteiro(caminho);
    // Every ancestor of a leaf as well as the leaf itself.
    for (; !ponteiro.empty(); ponteiro = ponteiro.parent_pointer()) {
      ++lugares;
      for (const Json& estranho : estranhos) {
        Json valor = completo;
        valor[ponteiro] = estranho;
        const auto lido = ler_manifesto(valor);
        if (lido) continue;
        bool conhecida = false;
        // A reading that fails must start with one of the known prefixes. Any other message fails
        // the test, with the pointer, the value and the message printed.
        for (const char* forma : formas) conhecida |= lido.erro().rfind(forma, 0) == 0;
        EXPECT_TRUE(conhecida) << ponteiro.to_string() << " = " << estranho.dump() << ": "
                               << lido.erro();
      }
    }
  }
  EXPECT_GT(lugares, 50u);
}

// The first call fails on the second manifest in the list, which has no "saida", and names the key
// and command before the reader's text. The second call asks for a key that is not present and
// gets the helper's missing-key text.
TEST(LerManifesto, ComoArgumentoDeUmComando) {
  const Json argumentos = Json::parse(R"({"listaDeManifestos": [
      {"versao":1,"saida":"a.pdf","metadados":{"titulo":"T"},"paginasBase":"b.pdf",
       "paginas":[{"tipo":"base","n":1,"indiceBase":0}]},
      {"versao":1,"metadados":{"titulo":"T"},"paginasBase":"b.pdf","paginas":[]}]})");
  EXPECT_EQ(
      json::ler_argumento<std::vector<Manifesto>>(argumentos, "exportar_lote", "listaDeManifestos")
          .erro(),
      "invalid args `listaDeManifestos` for command `exportar_lote`: missing field `saida`");
  // `ler_argumento_com` takes `ler_manifesto` as the reader for the key's value.
  EXPECT_EQ(json::ler_argumento_com(argumentos, "exportar_pdf", "manifesto", ler_manifesto).erro(),
            "invalid args `manifesto` for command `exportar_pdf`: command exportar_pdf missing "
            "required key manifesto");
}

}  // namespace
}  // namespace zavel::pdf_export
