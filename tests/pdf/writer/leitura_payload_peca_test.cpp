/*
 * Tests for the reader that turns JSON into an ExportarPecaPayload and for the list readers of
 * each record type. A record can come as an object with named fields or as a positional list.
 * Unknown keys are ignored, and absent optional fields take defaults. Every failure yields one
 * exact message naming the first offending value, the missing field or the wrong list length.
 */
#include "pdf/writer/leitura_payload_peca.hpp"

#include <gtest/gtest.h>

namespace zavel::pdf {
namespace {

using json::Json;

// "outra" is ignored. A null fonteTtf reads as nullopt, just as the absent perfilIcc does. 1e1
// becomes 10, and a text without tamanhoPt gets 11. An index item without nivel gets nullopt, and
// 255 is accepted (256 is refused below).
TEST(LeituraPeca, ObjetoCompletoEValoresPorOmissao) {
  const auto lido = ler_exportar_peca_payload(Json::parse(R"({
    "titulo": "Petição", "destino": "/tmp/p.pdf", "outra": 1,
    "folhas": [{"tipoFolha": "texto", "larguraMm": 210, "alturaMm": 297.5,
                "textos": [{"texto": "Olá", "xMm": -5, "yMm": 1e1}]},
               {"tipoFolha": "anexo", "larguraMm": 1, "alturaMm": 1, "pdfExterno": "a.pdf",
                "paginaPdf": 0, "carimboAtivo": true, "referencias": ["r1", ""]}],
    "indice": [{"titulo": "Capa", "pagina": 1}, {"titulo": "Anexo", "pagina": 2, "nivel": 255}],
    "fonteTtf": null})"));
  ASSERT_TRUE(lido.ok()) << lido.erro();
  const auto& p = *lido;
  EXPECT_EQ(p.titulo, "Petição");
  EXPECT_EQ(p.destino, "/tmp/p.pdf");
  EXPECT_EQ(p.fonteTtf, std::nullopt);
  EXPECT_EQ(p.perfilIcc, std::nullopt);
  ASSERT_EQ(p.folhas.size(), 2u);
  const auto& texto = p.folhas[0];
  EXPECT_EQ(texto.alturaMm, 297.5);
  EXPECT_EQ(texto.textos, (std::vector<TextoPayload>{{"Olá", -5, 10, 11}}));
  EXPECT_TRUE(texto.referencias.empty());
  EXPECT_FALSE(texto.carimboAtivo);
  EXPECT_EQ(texto.pdfExterno, std::nullopt);
  const auto& anexo = p.folhas[1];
  EXPECT_EQ(anexo.paginaPdf, 0u);
  EXPECT_TRUE(anexo.carimboAtivo);
  EXPECT_EQ(anexo.referencias, (std::vector<std::string>{"r1", ""}));
  EXPECT_EQ(p.indice,
            (std::vector<ItemIndicePayload>{{"Capa", 1, std::nullopt}, {"Anexo", 2, 255}}));
}

// The positions are titulo, destino, folhas, indice, fonteTtf and perfilIcc. A three-element text
// list leaves tamanhoPt at its default of 11.
TEST(LeituraPeca, FormaDeListaPorPosicao) {
  const auto lido = ler_exportar_peca_payload(Json::parse(R"(
    ["T", null, [["texto", 210, 297, [["a", 1, 2]], [], null, null]], [["I", 1, null]], null, "p.icc"])"));
  ASSERT_TRUE(lido.ok()) << lido.erro();
  EXPECT_EQ(lido->perfilIcc, "p.icc");
  EXPECT_EQ(lido->destino, std::nullopt);
  EXPECT_EQ(lido->folhas.at(0).textos.at(0).tamanhoPt, 11);
  EXPECT_FALSE(lido->folhas.at(0).carimboAtivo);
  EXPECT_EQ(lido->indice.at(0).titulo, "I");
}

// One input JSON text and the exact message the reader must give for it.
struct CasoErro {
  std::string json;
  std::string erro;
};

class ErrosLeituraPeca : public testing::TestWithParam<CasoErro> {};

// Exactly one message comes out, for the first problem the reader meets in each input.
TEST_P(ErrosLeituraPeca, TextoDoLeitor) {
  const auto lido = ler_exportar_peca_payload(Json::parse(GetParam().json));
  ASSERT_FALSE(lido.ok());
  EXPECT_EQ(lido.erro(), GetParam().erro);
}

// The start of a sheet object with its three required fields, left unclosed so that each case can
// append one more field and close it.
const std::string kFolha = R"({"tipoFolha": "t", "larguraMm": 1, "alturaMm": 1)";

// The cases cover a wrong top-level type, missing required fields, mismatched types and range
// limits. For u32, 2.5, -1 and 2^32 are refused; for u8, 256 is refused. Positional lists that are
// too short state the full length expected, and lists that are too long get "fewer elements".
INSTANTIATE_TEST_SUITE_P(
    Casos, ErrosLeituraPeca,
    testing::Values(
        CasoErro{R"("peça")", "invalid type: string \"peça\", expected struct ExportarPecaPayload"},
        CasoErro{R"({"folhas": []})", "missing field `titulo`"},
        CasoErro{R"({"titulo": "t"})", "missing field `folhas`"},
        // Keys are read in byte order: destino before titulo.
        CasoErro{R"({"titulo": 5, "destino": 7, "folhas": []})",
                 "invalid type: integer `7`, expected a string"},
        CasoErro{R"({"titulo": "t", "folhas": {}})", "invalid type: map, expected a sequence"},
        CasoErro{R"({"titulo": "t", "folhas": [], "indice": null})",
                 "invalid type: null, expected a sequence"},
        CasoErro{R"({"titulo": "t", "folhas": [5]})",
                 "invalid type: integer `5`, expected struct FolhaPayload"},
        CasoErro{R"({"titulo": "t", "folhas": [{"tipoFolha": "t", "larguraMm": 1}]})",
                 "missing field `alturaMm`"},
        CasoErro{R"({"titulo": "t", "folhas": [{"tipoFolha": "t", "larguraMm": "1"}]})",
                 "invalid type: string \"1\", expected f64"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha + R"(, "paginaPdf": 2.5}]})",
                 "invalid type: floating point `2.5`, expected u32"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha + R"(, "paginaPdf": -1}]})",
                 "invalid value: integer `-1`, expected u32"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha + R"(, "paginaPdf": 4294967296}]})",
                 "invalid value: integer `4294967296`, expected u32"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha + R"(, "carimboAtivo": 1}]})",
                 "invalid type: integer `1`, expected a boolean"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha + R"(, "textos": [{"texto": "a"}]}]})",
                 "missing field `xMm`"},
        CasoErro{R"({"titulo": "t", "folhas": [)" + kFolha +
                     R"(, "textos": [{"texto": "a", "xMm": 1, "yMm": 1, "tamanhoPt": null}]}]})",
                 "invalid type: null, expected f64"},
        CasoErro{
            R"({"titulo": "t", "folhas": [], "indice": [{"titulo": "i", "pagina": 1, "nivel": 256}]})",
            "invalid value: integer `256`, expected u8"},
        CasoErro{R"({"titulo": "t", "folhas": [], "indice": [{"titulo": "i"}]})",
                 "missing field `pagina`"},
        CasoErro{R"(["t", null, []])",
                 "invalid length 3, expected struct ExportarPecaPayload with 6 elements"},
        CasoErro{R"(["t", null, [], [], null, null, 1])",
                 "invalid length 7, expected fewer elements in array"},
        CasoErro{R"(["t", null, [["t", 1, 1, [], [], null]], [], null, null])",
                 "invalid length 6, expected struct FolhaPayload with 8 elements"},
        CasoErro{R"(["t", null, [["t", 1, 1, [["a", 1]]]], [], null, null])",
                 "invalid length 2, expected struct TextoPayload with 4 elements"},
        CasoErro{R"(["t", null, [], [["i", 1]], null, null])",
                 "invalid length 2, expected struct ItemIndicePayload with 3 elements"},
        CasoErro{R"(["t", null, [], [["i", 1, 0, 0]], null, null])",
                 "invalid length 4, expected fewer elements in array"}));

TEST(LeituraPeca, ListasDeCadaRegisto) {
  // A single list may mix positional and named records.
  EXPECT_EQ(ler_texto_payload(
                Json::parse(R"([["a", 1, 2], {"texto": "b", "xMm": 0, "yMm": 0, "tamanhoPt": 9}])"))
                .valor()
                .size(),
            2u);
  // The reader accepts page 0.
  EXPECT_EQ(ler_item_indice_payload(Json::parse(R"([["i", 0, null]])")).valor().at(0).pagina, 0u);
  EXPECT_EQ(ler_folha_payload(Json::parse("[]")).valor().size(), 0u);
  // An empty list reads as an empty vector, but an object in place of the list is refused.
  EXPECT_EQ(ler_folha_payload(Json::parse("{}")).erro(), "invalid type: map, expected a sequence");
  EXPECT_EQ(ler_texto_payload(Json::parse(R"([["a", 1, 2, 3, 4]])")).erro(),
            "invalid length 5, expected fewer elements in array");
}

}  // namespace
}  // namespace zavel::pdf
