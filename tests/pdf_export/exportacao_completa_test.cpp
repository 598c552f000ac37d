// A whole export as the page starts it: the command with a JSON manifest, a job on its own
// thread running the real pipeline, its events, and the files it leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apoio/pdf_fixtures.hpp"
#include "pdf_export/apoio_tarefas.hpp"
#include "pdf_export/comandos_exportacao.hpp"
#include "pdf_export/tarefas_exportacao.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;

TEST(ExportacaoCompleta, ComandoTarefaEPipelineReal) {
  zavel::teste::PastaTemporaria pasta;
  const auto base = (pasta / "base.pdf").string();
  const auto externo = (pasta / "externo.pdf").string();
  zavel::teste::escrever_ficheiro(base, zavel::teste::pdf_simples(2));
  zavel::teste::escrever_ficheiro(externo, zavel::teste::pdf_simples(3));
  // A leftover temporary of an earlier run beside the output is swept away.
  zavel::teste::escrever_ficheiro(pasta / ".zaveldor-tmp-1-1.pdf", "resto");
  const auto saida = (pasta / "final.pdf").string();
  const nlohmann::json manifesto = {
      {"versao", 1},
      {"saida", saida},
      {"metadados", {{"titulo", "Processo 1/2026"}}},
      {"paginasBase", base},
      {"paginas",
       {{{"tipo", "base"}, {"n", 1}, {"indiceBase", 0}},
        {{"tipo", "externo"},
         {"n", 2},
         {"ficheiro", externo},
         {"paginaOrigem", 2},
         {"larguraMm", 210},
         {"alturaMm", 297},
         {"carimbo",
          {{"texto", "Doc. 1 - fl. 3"},
           {"xMm", 10},
           {"yMm", 10},
           {"tamanhoPt", 10},
           {"fonte", "Arial"}}}}}},
      {"marcadores", {{{"titulo", "Documento 1"}, {"nivel", 1}, {"pagina", 2}, {"yMm", 0}}}},
      {"ligacoesIndice",
       {{{"paginaOrigem", 1}, {"retanguloMm", {20, 30, 100, 8}}, {"paginaDestino", 2}}}}};

  auto eventos = std::make_shared<teste::GravadorEventos>();
  const AppExportacao app{eventos, &exportar_manifesto};
  testing::internal::CaptureStdout();
  auto id = exportar_pdf(app, manifesto);
  ASSERT_TRUE(id.ok()) << id.erro();
  aguardar_tarefas_exportacao();
  const auto rasto = testing::internal::GetCapturedStdout();
  EXPECT_NE(rasto.find("Aplicando carimbo p. 2 texto 'Doc. 1 - fl. 3' pos ("), std::string::npos)
      << rasto;

  auto estado = estado_exportacao(id->get<std::string>());
  ASSERT_TRUE(estado.ok()) << estado.erro();
  EXPECT_EQ((*estado)["fase"], "concluida") << estado->dump();
  EXPECT_EQ((*estado)["resultado"]["paginas"], 2);
  EXPECT_EQ((*estado)["resultado"]["caminho"], saida);
  const auto fases = eventos->estados(id->get<std::string>());
  ASSERT_EQ(fases.size(), 6u);
  EXPECT_EQ(fases.front(), R"({"fase":"a-ler-pdfs","progresso":0.05})");

  EXPECT_EQ(zavel::teste::problemas_qpdf(saida), "");
  // The inputs were the job's to consume; the leftover temporary is gone too.
  EXPECT_FALSE(fs::exists(base));
  EXPECT_FALSE(fs::exists(externo));
  EXPECT_FALSE(fs::exists(pasta / ".zaveldor-tmp-1-1.pdf"));
  const auto texto = zavel::teste::executar("pdftotext '" + saida + "' -").texto;
  EXPECT_NE(texto.find("Doc. 1 - fl. 3"), std::string::npos) << texto;
}

// A document exported over itself, the output named another way than the input: the job ends
// "concluida" with the output in place and whole. A second hard link of the input is the old
// document once the save has put the output under its name, so it goes as a consumed input.
TEST(ExportacaoCompleta, SaidaQueEAEntradaPorOutroCaminhoFica) {
  for (const auto& grafias : teste::GRAFIAS_DO_MESMO_FICHEIRO) {
    SCOPED_TRACE(grafias.caso);
    teste::PastaComLigacao pasta;
    const auto documento = pasta.real() / "doc.pdf";
    zavel::teste::escrever_ficheiro(documento, zavel::teste::pdf_simples(2));
    const std::string outra = grafias.outra(pasta, "doc.pdf");
    if (grafias.ligacao_fisica) fs::create_hard_link(documento, outra);
    const nlohmann::json manifesto = {{"versao", 1},
                                      {"saida", grafias.saida(pasta, "doc.pdf")},
                                      {"metadados", {{"titulo", "Processo 2/2026"}}},
                                      {"paginasBase", outra},
                                      {"paginas",
                                       {{{"tipo", "base"}, {"n", 1}, {"indiceBase", 1}},
                                        {{"tipo", "base"}, {"n", 2}, {"indiceBase", 0}}}}};

    const AppExportacao app{std::make_shared<teste::GravadorEventos>(), &exportar_manifesto};
    auto id = exportar_pdf(app, manifesto);
    ASSERT_TRUE(id.ok()) << id.erro();
    aguardar_tarefas_exportacao();
    auto estado = estado_exportacao(id->get<std::string>());
    ASSERT_TRUE(estado.ok()) << estado.erro();
    EXPECT_EQ((*estado)["fase"], "concluida") << estado->dump();
    if (!fs::exists(documento)) {
      ADD_FAILURE() << "a tarefa removeu a própria saída";
      continue;
    }
    EXPECT_EQ(zavel::teste::problemas_qpdf(documento), "");
    const auto info = zavel::teste::executar("pdfinfo '" + documento.string() + "'").texto;
    EXPECT_NE(info.find("Title:           Processo 2/2026"), std::string::npos) << info;
    if (grafias.ligacao_fisica) {
      EXPECT_FALSE(fs::exists(outra));
    }
  }
}

// A manifest of `paginas` external pages, each stamped in the font `fonte`.
nlohmann::json manifesto_carimbado(const zavel::teste::PastaTemporaria& pasta,
                                   const std::string& nome, const std::string& fonte, int paginas) {
  const auto base = (pasta / (nome + "-base.pdf")).string();
  const auto externo = (pasta / (nome + "-externo.pdf")).string();
  zavel::teste::escrever_ficheiro(base, zavel::teste::pdf_simples(1));
  zavel::teste::escrever_ficheiro(externo, zavel::teste::pdf_simples(paginas));
  nlohmann::json lista = {{{"tipo", "base"}, {"n", 1}, {"indiceBase", 0}}};
  for (int i = 1; i <= paginas; ++i) {
    lista.push_back({{"tipo", "externo"},
                     {"n", i + 1},
                     {"ficheiro", externo},
                     {"paginaOrigem", i - 1},
                     {"larguraMm", 210},
                     {"alturaMm", 297},
                     {"carimbo",
                      {{"texto", nome + " fl. " + std::to_string(i)},
                       {"xMm", 10},
                       {"yMm", 10},
                       {"tamanhoPt", 10},
                       {"fonte", fonte}}}});
  }
  return {{"versao", 1},
          {"saida", (pasta / (nome + ".pdf")).string()},
          {"metadados", {{"titulo", nome}}},
          {"paginasBase", base},
          {"paginas", lista}};
}

// Two jobs stamping at once each look their fonts up through fontconfig on their own thread
// (run under ThreadSanitizer too).
TEST(ExportacaoCompleta, DuasTarefasComCarimbosLadoALado) {
  zavel::teste::PastaTemporaria pasta;
  auto eventos = std::make_shared<teste::GravadorEventos>();
  const AppExportacao app{eventos, &exportar_manifesto};
  testing::internal::CaptureStdout();
  std::vector<std::string> ids;
  for (const auto& [nome, fonte] : {std::pair<std::string, std::string>{"primeira", "Arial"},
                                    {"segunda", "Times New Roman"},
                                    {"terceira", "Calibri"}}) {
    auto id = exportar_pdf(app, manifesto_carimbado(pasta, nome, fonte, 4));
    if (!id.ok()) {
      aguardar_tarefas_exportacao();
      testing::internal::GetCapturedStdout();
      FAIL() << id.erro();
    }
    ids.push_back(id->get<std::string>());
  }
  aguardar_tarefas_exportacao();
  testing::internal::GetCapturedStdout();
  for (const auto& [id, nome] :
       {std::pair{ids[0], "primeira"}, {ids[1], "segunda"}, {ids[2], "terceira"}}) {
    auto estado = estado_exportacao(id);
    ASSERT_TRUE(estado.ok()) << estado.erro();
    EXPECT_EQ((*estado)["fase"], "concluida") << estado->dump();
    const auto saida = pasta / (std::string(nome) + ".pdf");
    EXPECT_EQ(zavel::teste::problemas_qpdf(saida), "");
    const auto texto = zavel::teste::executar("pdftotext '" + saida.string() + "' -").texto;
    EXPECT_NE(texto.find(std::string(nome) + " fl. 4"), std::string::npos) << texto;
  }
}

}  // namespace
}  // namespace zavel::pdf_export
