// A whole export as the page starts it: the command with a JSON manifest, a job on its own
// thread running the real pipeline, its events, and the files it leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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

}  // namespace
}  // namespace zavel::pdf_export
