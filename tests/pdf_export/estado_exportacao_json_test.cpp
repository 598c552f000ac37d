/*
 * Checks the exact text the export state is turned into: progress figures through
 * formatar_progresso, whole states through serializar_estado_exportacao, and the event that wraps
 * a state with its job id. Two helpers build results and states whose fixed fields keep the
 * expected JSON short. A last test ties formatar_progresso to how the JSON library writes the same
 * numbers, since command answers use the library.
 */
#include "pdf_export/estado_exportacao_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zavel::pdf_export {
namespace {

// Pages 3, size 1234 and CONFORMIDADE_COM_AVISOS are fixed, so the expected texts differ only in
// path and warnings.
ResultadoExportacaoPdf resultado(std::string caminho, std::vector<std::string> avisos = {}) {
  return {std::move(caminho), 3, 1234, CONFORMIDADE_COM_AVISOS, std::move(avisos)};
}

// Leaves resultado and resultados unset, so the serialized text carries only phase, progress and,
// when given, the error.
EstadoExportacaoPdf estado(const char* fase, double progresso,
                           std::optional<std::string> erro = std::nullopt) {
  EstadoExportacaoPdf e;
  e.fase = fase;
  e.progresso = progresso;
  e.erro = std::move(erro);
  return e;
}

TEST(EstadoExportacaoJson, ProgressoSempreComParteDecimal) {
  // Progress is written with every digit needed to read the same double back, never in exponent
  // form and always with a decimal part: 0.1 + 0.2 keeps its trailing 4, and 1e-7 gives
  // "0.0000001".
  const std::pair<double, const char*> casos[] = {{0.0, "0.0"},
                                                  {1.0, "1.0"},
                                                  {0.05, "0.05"},
                                                  {0.275, "0.275"},
                                                  {0.525, "0.525"},
                                                  {0.86, "0.86"},
                                                  {0.1 + 0.2, "0.30000000000000004"},
                                                  {1e-7, "0.0000001"},
                                                  {0.5 / 3, "0.16666666666666666"}};
  for (const auto& [valor, texto] : casos) EXPECT_EQ(formatar_progresso(valor), texto) << texto;
}

TEST(EstadoExportacaoJson, FormasDoEstado) {
  EstadoExportacaoPdf concluida{FASE_CONCLUIDA, 1.0, std::nullopt, resultado("b.pdf", {"aviso"}),
                                std::vector{resultado("a.pdf"), resultado("b.pdf", {"aviso"})}};
  // Keys come out as fase, progresso, erro, resultado, resultados; absent optionals are left out,
  // but an empty resultados vector still gives "[]".
  const std::pair<EstadoExportacaoPdf, std::string> casos[] = {
      {EstadoExportacaoPdf{}, R"({"fase":"na-fila","progresso":0.0})"},
      {estado(FASE_A_LER_PDFS, 0.05), R"({"fase":"a-ler-pdfs","progresso":0.05})"},
      {estado(FASE_ERRO, 1.0, "falhou"), R"({"fase":"erro","progresso":1.0,"erro":"falhou"})"},
      {concluida, R"({"fase":"concluida","progresso":1.0,)"
                  R"("resultado":{"caminho":"b.pdf","paginas":3,"tamanhoBytes":1234,)"
                  R"("conformidade":"PDF com avisos","avisos":["aviso"]},)"
                  R"("resultados":[{"caminho":"a.pdf","paginas":3,"tamanhoBytes":1234,)"
                  R"("conformidade":"PDF com avisos","avisos":[]},)"
                  R"({"caminho":"b.pdf","paginas":3,"tamanhoBytes":1234,)"
                  R"("conformidade":"PDF com avisos","avisos":["aviso"]}]})"},
      {EstadoExportacaoPdf{FASE_CONCLUIDA, 1.0, std::nullopt, std::nullopt,
                           std::vector<ResultadoExportacaoPdf>{}},
       R"({"fase":"concluida","progresso":1.0,"resultados":[]})"},
  };
  for (const auto& [e, texto] : casos) EXPECT_EQ(serializar_estado_exportacao(e), texto);
}

TEST(EstadoExportacaoJson, TextosComEscapesPadrao) {
  const std::pair<std::string, std::string> casos[] = {
      {"aspas \" e \\ barra", R"("aspas \" e \\ barra")"},
      {"linha\nnova\ttab\x01", R"("linha\nnova\ttab\u0001")"},
      {"Exportação cancelada", "\"Exportação cancelada\""},
      {"C:\\pasta\\saída.pdf", R"("C:\\pasta\\saída.pdf")"},
      // A file name that is not UTF-8 must not break the answer.
      {"nome\xff.pdf", "\"nome\xEF\xBF\xBD.pdf\""},
  };
  for (const auto& [texto, json] : casos) {
    EXPECT_EQ(serializar_estado_exportacao(estado(FASE_ERRO, 1.0, texto)),
              R"({"fase":"erro","progresso":1.0,"erro":)" + json + "}");
  }
}

TEST(EstadoExportacaoJson, PayloadDoEvento) {
  // The job id goes first, and the state sits whole under "estado".
  EXPECT_EQ(serializar_evento_progresso("4120-7", estado(FASE_A_LER_PDFS, 0.05)),
            R"({"idTarefa":"4120-7","estado":{"fase":"a-ler-pdfs","progresso":0.05}})");
}

// The command answers go out through the JSON library, which writes numbers its own way: the
// same text for every progress figure down to 0.0001, an exponent below that.
TEST(EstadoExportacaoJson, BibliotecaJsonEscreveOsMesmosNumeros) {
  // Only up to 0.0001 do both writers agree; at 0.00001 the library switches to exponent form,
  // where formatar_progresso would not.
  for (double valor : {0.0, 1.0, 0.05, 0.275, 0.525, 0.86, 0.0001}) {
    EXPECT_EQ(nlohmann::ordered_json(valor).dump(), formatar_progresso(valor));
  }
  EXPECT_EQ(nlohmann::ordered_json(0.00001).dump(), "1e-05");
}

}  // namespace
}  // namespace zavel::pdf_export
