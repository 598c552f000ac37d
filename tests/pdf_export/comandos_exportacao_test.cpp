/*
 * Tests the exportar_pdf and exportar_lote command entry points as they are called with JSON from
 * the page. They check the job id each returns, the final job state read through
 * estado_exportacao, and that rejected requests start nothing. The fixture builds manifests whose
 * base PDF lives in a temporary folder. Tests either wait with aguardar_tarefas_exportacao before
 * reading state, or compare CONTADOR_EXPORTACOES and the registered-job count before and after a
 * request.
 */
#include "pdf_export/comandos_exportacao.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "comum/contadores.hpp"
#include "pdf_export/apoio_tarefas.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;
using json::Json;

class ComandosExportacao : public ::testing::Test {
 protected:
  // TearDown runs before the members are destroyed, so every job started by the test has finished
  // before pasta_ and app_ go away.
  void TearDown() override { aguardar_tarefas_exportacao(); }

  // A manifest as the page sends it; its base PDF is created in the test's folder.
  Json manifesto(const std::string& nome, int versao = 1) {
    // The base file is what paginasBase points at; a completed export removes it, while a rejected
    // request leaves it in place.
    teste::criar_ficheiro(pasta_ / (nome + "-base.pdf"));
    Json m = {{"versao", versao},
              {"saida", pasta_ / (nome + ".pdf")},
              {"metadados", {{"titulo", "Processo"}}},
              {"paginasBase", pasta_ / (nome + "-base.pdf")},
              {"paginas", Json::array({{{"tipo", "base"}, {"n", 1}, {"indiceBase", 0}}})}};
    return m;
  }

  // The registered-job list is read under the queue's lock, so the size cannot be taken while a
  // job is being added.
  std::size_t tarefas_registadas() { return (*FILA_EXPORTACOES().bloquear())->size(); }

  // Nothing was started: no counter value taken, no job registered.
  void esperar_nada_iniciado(const std::function<void()>& pedido) {
    // Both values are taken before the request, so a request that reserved an id or queued a job
    // shows up as a difference afterwards.
    const std::uint64_t contador = CONTADOR_EXPORTACOES.load();
    const std::size_t registadas = tarefas_registadas();
    pedido();
    EXPECT_EQ(CONTADOR_EXPORTACOES.load(), contador);
    EXPECT_EQ(tarefas_registadas(), registadas);
  }

  std::shared_ptr<teste::GravadorEventos> eventos_ = std::make_shared<teste::GravadorEventos>();
  AppExportacao app_{eventos_, teste::pipeline_falso()};
  teste::PastaTemporaria pasta_;
};

TEST_F(ComandosExportacao, ExportarPdfRespondeOIdDaTarefaComoTextoJson) {
  const std::uint64_t proximo = CONTADOR_EXPORTACOES.load();
  const auto id = exportar_pdf(app_, manifesto("a"));
  ASSERT_TRUE(id.ok()) << id.erro();
  ASSERT_TRUE(id->is_string());
  // The id is the process id, a dash and the counter value read before the call; for example, pid
  // 4321 and counter 7 give "4321-7".
  EXPECT_EQ(id->get<std::string>(), std::to_string(::getpid()) + "-" + std::to_string(proximo));
  aguardar_tarefas_exportacao();
  const auto estado = estado_exportacao(id->get<std::string>());
  ASSERT_TRUE(estado.ok());
  EXPECT_EQ((*estado)["fase"], "concluida");
  EXPECT_TRUE(fs::exists(pasta_ / "a.pdf"));
  // After a completed export the base PDF named in paginasBase no longer exists.
  EXPECT_FALSE(fs::exists(pasta_ / "a-base.pdf"));
}

TEST_F(ComandosExportacao, ExportarLoteCorreTodosOsManifestosNumaTarefa) {
  const auto id = exportar_lote(app_, Json::array({manifesto("a"), manifesto("b")}));
  ASSERT_TRUE(id.ok()) << id.erro();
  aguardar_tarefas_exportacao();
  const auto estado = estado_exportacao(id->get<std::string>());
  ASSERT_TRUE(estado.ok());
  ASSERT_EQ((*estado)["resultados"].size(), 2u);
  // "resultados" has one entry per manifest, while "resultado" holds the last manifest's result,
  // here b.pdf.
  EXPECT_EQ((*estado)["resultado"]["caminho"], pasta_ / "b.pdf");
}

TEST_F(ComandosExportacao, ArgumentosIlegiveisNaoIniciamNada) {
  Json sem_saida = manifesto("a");
  sem_saida.erase("saida");
  // Each case pairs a request with its exact error text; argument errors name both the argument
  // and the command.
  const std::tuple<std::function<Resultado<nlohmann::ordered_json>()>, std::string> casos[] = {
      {[&] { return exportar_pdf(app_, sem_saida); },
       "invalid args `manifesto` for command `exportar_pdf`: missing field `saida`"},
      {[&] { return exportar_pdf(app_, Json("a.pdf")); },
       "invalid args `manifesto` for command `exportar_pdf`: invalid type: string \"a.pdf\", "
       "expected struct Manifesto"},
      {[&] { return exportar_lote(app_, manifesto("b")); },
       "invalid args `listaDeManifestos` for command `exportar_lote`: invalid type: map, "
       "expected a sequence"},
      {[&] {
         // The first manifest is valid and only the second lacks saida, yet the whole batch is
         // refused before any job is started.
         return exportar_lote(app_, Json::array({manifesto("c"), sem_saida}));
       },
       "invalid args `listaDeManifestos` for command `exportar_lote`: missing field `saida`"},
      {[&] { return exportar_lote(app_, Json::array()); },
       "O lote não contém manifestos para exportar"},
  };
  for (const auto& [pedido, texto] : casos) {
    esperar_nada_iniciado([&] {
      const auto resposta = pedido();
      ASSERT_FALSE(resposta.ok());
      EXPECT_EQ(resposta.erro(), texto);
    });
  }
  // c-base.pdf survives because the batch holding manifesto("c") was rejected before any job took
  // over its inputs.
  EXPECT_TRUE(fs::exists(pasta_ / "c-base.pdf"));
}

TEST_F(ComandosExportacao, LoteVazioDeixaOContadorParaATarefaSeguinte) {
  const std::uint64_t proximo = CONTADOR_EXPORTACOES.load();
  // The empty batch fails without taking a counter value, so the next successful export receives
  // proximo.
  ASSERT_FALSE(exportar_lote(app_, Json::array()).ok());
  const auto id = exportar_pdf(app_, manifesto("a"));
  ASSERT_TRUE(id.ok()) << id.erro();
  EXPECT_EQ(id->get<std::string>(), std::to_string(::getpid()) + "-" + std::to_string(proximo));
}

TEST_F(ComandosExportacao, ValidacaoFalhadaDoSegundoDeTresNaoIniciaTarefa) {
  Json sem_paginas = manifesto("c");
  sem_paginas["paginas"] = Json::array();
  // The second manifest has version 2 and the third has no pages; only the version error is
  // reported, so checking stops at the first failing manifest in batch order.
  const auto lote = Json::array({manifesto("a"), manifesto("b", 2), sem_paginas});
  esperar_nada_iniciado([&] {
    const auto resposta = exportar_lote(app_, lote);
    ASSERT_FALSE(resposta.ok());
    EXPECT_EQ(resposta.erro(), "Versão de manifesto não suportada: 2");
  });
  esperar_nada_iniciado([&] {
    const auto resposta = exportar_pdf(app_, sem_paginas);
    ASSERT_FALSE(resposta.ok());
    EXPECT_EQ(resposta.erro(), "O manifesto não contém páginas");
  });
  // The manifests were never handed to a job: their inputs stay.
  EXPECT_TRUE(fs::exists(pasta_ / "a-base.pdf"));
  // The event recorder given to the app saw nothing from either rejected request.
  EXPECT_TRUE(eventos_->eventos().empty());
}

}  // namespace
}  // namespace zavel::pdf_export
