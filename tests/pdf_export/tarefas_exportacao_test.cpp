/*
 * Exercises the export job layer end to end: each test registers a batch of manifests with
 * registar_exportacao, lets the jobs run on the blocking pool through teste::pipeline_falso, and
 * then checks two things: the progress events recorded by GravadorEventos and the answers of
 * estado_exportacao and cancelar_exportacao. Gates (Portao) injected through the after-phase hook
 * hold a job at a chosen manifest and phase, so a cancel, a status query or a poisoned lock lands
 * at an exact point. A test's jobs share one recorder, one temporary folder and its gates, and
 * TearDown opens every gate before waiting for all jobs, so no job outlives its test. A few tests
 * call executar_tarefa_exportacao and atualizar_progresso directly on a standalone
 * TarefaExportacao.
 */
#include "pdf_export/tarefas_exportacao.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>

#include "comum/contadores.hpp"
#include "comum/pool_fios.hpp"
#include "pdf_export/apoio_tarefas.hpp"
#include "pdf_export/comandos_exportacao.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;
using teste::criar_ficheiro;
using teste::GravadorEventos;
using teste::manifesto;
using teste::PastaTemporaria;
using teste::Portao;

// Holds manifest `indice` right after it reports `fase`, until the gate opens.
teste::AposFase parar_em(std::size_t indice, std::string fase, Portao& portao,
                         std::string falha_depois = {}) {
  // Captures the gate by reference and everything else by copy; any other manifest index or phase
  // passes straight through, so only the one checkpoint is held.
  return [=, &portao](std::size_t i, std::string_view f) -> Resultado<void> {
    if (i != indice || f != fase) return {};
    // A false return from esperar is taken as the gate never opening, and the job then fails
    // instead of hanging.
    if (!portao.esperar()) return falha("o portão nunca abriu");
    // Set only when the test wants the held step to fail once released, as with "Disco cheio" or
    // "Página inexistente".
    if (!falha_depois.empty()) return falha(falha_depois);
    return {};
  };
}

// The status answer as the page receives it.
std::string estado_json(const std::string& id) {
  auto estado = estado_exportacao(id);
  // A failed lookup is turned into text too, so a single equality check shows the error instead of
  // needing a separate ok() test.
  return estado ? estado->dump() : "erro: " + estado.erro();
}

// Takes the lock and throws while holding it, so the guard is released during unwinding; the tests
// that call this expect that to leave the mutex poisoned for every later bloquear.
template <class T>
void quebrar(MutexEnvenenavel<T>& mutex) {
  try {
    auto guarda = mutex.bloquear();
    throw std::runtime_error("o detentor falhou");
  } catch (const std::runtime_error&) {
  }
}

class TarefasExportacao : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nothing of one test's jobs may run on into the next.
    for (auto& p : portoes_) p.abrir();
    // Opening the gates first matters: a job still held at a gate would keep this wait from
    // ending.
    aguardar_tarefas_exportacao();
  }

  // Each call builds a fresh app on the shared recorder, with teste::pipeline_falso calling
  // apos_fase after each phase it reports; an empty hook lets every phase pass.
  AppExportacao app(teste::AposFase apos_fase = {}) {
    return AppExportacao{eventos_, teste::pipeline_falso(std::move(apos_fase))};
  }

  std::string registar(const AppExportacao& a, std::vector<Manifesto> manifestos) {
    auto id = registar_exportacao(a, std::move(manifestos));
    // On failure the test carries on with an empty id, so the later checks report what went wrong
    // instead of the test stopping here.
    EXPECT_TRUE(id.ok()) << id.erro();
    return id ? *id : "";
  }

  std::string registar(std::vector<Manifesto> manifestos) {
    return registar(app(), std::move(manifestos));
  }

  // A manifest of this test's folder whose inputs exist: {nome}-base.pdf and {nome}-ext.pdf.
  Manifesto manifesto_com_entradas(const std::string& nome) {
    // Both inputs must exist because a finished, failed or cancelled job is expected to remove
    // them; the output then counts two pages, one base and one external.
    criar_ficheiro(pasta_ / (nome + "-base.pdf"));
    criar_ficheiro(pasta_ / (nome + "-ext.pdf"));
    return manifesto(pasta_ / (nome + ".pdf"), pasta_ / (nome + "-base.pdf"),
                     {pasta_ / (nome + "-ext.pdf")});
  }

  bool existe(const std::string& nome) const { return fs::exists(pasta_ / nome); }

  // A deque keeps each returned reference valid when later gates are added, which a vector's
  // reallocation would not.
  Portao& portao() { return portoes_.emplace_back(); }

  // Shared by every app built in a test, so events from all its jobs land in one recorder and are
  // looked up by job id.
  std::shared_ptr<GravadorEventos> eventos_ = std::make_shared<GravadorEventos>();
  std::deque<Portao> portoes_;
  PastaTemporaria pasta_;
};

std::string resultado_json(const std::string& caminho, std::size_t paginas,
                           const std::string& avisos = "") {
  // The expected size is the length of a PDF header line plus a comment line holding the output
  // path, the text each written file is expected to hold; avisos is spliced in raw, so callers
  // pass it already quoted.
  const std::size_t tamanho = std::string("%PDF-1.7\n% " + caminho + "\n").size();
  return R"({"caminho":")" + caminho + R"(","paginas":)" + std::to_string(paginas) +
         R"(,"tamanhoBytes":)" + std::to_string(tamanho) +
         R"(,"conformidade":"PDF com avisos","avisos":[)" + avisos + "]}";
}

TEST_F(TarefasExportacao, DoisManifestosReportamCadaFaseComOProgressoDoLote) {
  const std::string id = registar({manifesto_com_entradas("a"), manifesto_com_entradas("b")});
  aguardar_tarefas_exportacao();

  const std::string a = resultado_json(pasta_ / "a.pdf", 2);
  const std::string b = resultado_json(pasta_ / "b.pdf", 2);
  // The last event repeats the last manifest's result under resultado and lists every manifest's
  // result, in order, under resultados.
  const std::string final_ = R"({"fase":"concluida","progresso":1.0,"resultado":)" + b +
                             R"(,"resultados":[)" + a + "," + b + "]}";
  // Lot progress is (manifest index + phase progress) / manifest count: the per-manifest steps
  // 0.05, 0.55, 0.72, 0.9 and 1.0 become 0.025 to 0.5 for the first manifest, and the second's
  // a-ler-pdfs gives (1 + 0.05) / 2 = 0.525.
  EXPECT_EQ(eventos_->estados(id), (std::vector<std::string>{
                                       R"({"fase":"a-ler-pdfs","progresso":0.025})",
                                       R"({"fase":"a-adicionar-carimbos","progresso":0.275})",
                                       R"({"fase":"a-criar-indice","progresso":0.36})",
                                       R"({"fase":"a-gravar","progresso":0.45})",
                                       R"({"fase":"concluida","progresso":0.5})",
                                       R"({"fase":"a-ler-pdfs","progresso":0.525})",
                                       R"({"fase":"a-adicionar-carimbos","progresso":0.775})",
                                       R"({"fase":"a-criar-indice","progresso":0.86})",
                                       R"({"fase":"a-gravar","progresso":0.95})",
                                       R"({"fase":"concluida","progresso":1.0})",
                                       final_,
                                   }));
  // Every state change, the final one included, goes out under this single event name.
  for (const auto& e : eventos_->eventos()) EXPECT_EQ(e.nome, "pdf-export-progresso");
  EXPECT_EQ(estado_json(id), final_);
  EXPECT_TRUE(existe("a.pdf") && existe("b.pdf"));
  // Inputs are consumed: once both outputs are written, the base and external files of each
  // manifest are gone.
  for (const char* entrada : {"a-base.pdf", "a-ext.pdf", "b-base.pdf", "b-ext.pdf"}) {
    EXPECT_FALSE(existe(entrada)) << entrada;
  }
}

TEST_F(TarefasExportacao, UmManifestoEmiteConcluidaDuasVezes) {
  const std::string id = registar({manifesto_com_entradas("a")});
  aguardar_tarefas_exportacao();
  const auto estados = eventos_->estados(id);
  // Four phases and one concluida for the manifest, then the final concluida carrying the results:
  // six states for one manifest.
  ASSERT_EQ(estados.size(), 6u);
  EXPECT_EQ(estados[0], R"({"fase":"a-ler-pdfs","progresso":0.05})");
  EXPECT_EQ(estados[4], R"({"fase":"concluida","progresso":1.0})");
  const std::string r = resultado_json(pasta_ / "a.pdf", 2);
  EXPECT_EQ(estados[5], R"({"fase":"concluida","progresso":1.0,"resultado":)" + r +
                            R"(,"resultados":[)" + r + "]}");
}

TEST_F(TarefasExportacao, EstadoLogoAposORegistoEncontraATarefa) {
  Portao& p = portao();
  const std::string id = registar(app(parar_em(0, "a-ler-pdfs", p)), {manifesto_com_entradas("a")});
  const std::string estado = estado_json(id);
  // Registration can return before the job starts, so either the queued state or the first phase
  // is valid; the gate keeps it from going past a-ler-pdfs.
  EXPECT_TRUE(estado == R"({"fase":"na-fila","progresso":0.0})" ||
              estado == R"({"fase":"a-ler-pdfs","progresso":0.05})")
      << estado;
  p.abrir();
}

TEST_F(TarefasExportacao, CanceladaNaFilaTerminaSemCorrerOPipelineEConsomeAsEntradas) {
  // A standalone job with its flag already set stands for one cancelled while still waiting for a
  // worker.
  TarefaExportacao tarefa;
  tarefa.cancelado = true;
  bool correu = false;
  const AppExportacao a{eventos_,
                        [&](const Manifesto&, const std::atomic<bool>&, const ReportarFase&,
                            std::size_t) -> Resultado<ResultadoExportacaoPdf> {
                          correu = true;
                          return falha("não devia correr");
                        }};
  // Called directly, so the job runs on this thread and its effects can be checked as soon as the
  // call returns.
  executar_tarefa_exportacao({manifesto_com_entradas("a")}, a, "1-1", tarefa);
  EXPECT_FALSE(correu);
  // Only the cancelled state is emitted, with no phase event before it, and the inputs are removed
  // anyway.
  EXPECT_EQ(eventos_->estados("1-1"),
            std::vector<std::string>{
                R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})"});
  EXPECT_FALSE(existe("a-base.pdf") || existe("a-ext.pdf"));
}

TEST_F(TarefasExportacao, CanceladaDuranteOPipelineParaNoPontoDeControloSeguinte) {
  Portao& p = portao();
  const std::string id = registar(app(parar_em(0, "a-adicionar-carimbos", p)),
                                  {manifesto_com_entradas("a"), manifesto_com_entradas("b")});
  // Returns once the job has reported the phase, so it is held inside the hook right after it.
  ASSERT_TRUE(eventos_->esperar_fase(id, "a-adicionar-carimbos"));
  const auto cancelado = cancelar_exportacao(id);
  ASSERT_TRUE(cancelado.ok()) << cancelado.erro();
  // A successful cancel answers with JSON null.
  EXPECT_TRUE(cancelado->is_null());
  // The request only sets the flag: the state is the job's own until it notices.
  EXPECT_EQ(estado_json(id), R"({"fase":"a-adicionar-carimbos","progresso":0.275})");
  // Released, the job leaves the hook and stops at its next checkpoint, before any further phase
  // is reported.
  p.abrir();
  aguardar_tarefas_exportacao();

  const std::string final_ =
      R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})";
  EXPECT_EQ(
      eventos_->estados(id),
      (std::vector<std::string>{R"({"fase":"a-ler-pdfs","progresso":0.025})",
                                R"({"fase":"a-adicionar-carimbos","progresso":0.275})", final_}));
  EXPECT_EQ(estado_json(id), final_);
  // Neither output is written, and the second manifest's inputs are removed too, though it never
  // ran.
  EXPECT_FALSE(existe("a.pdf") || existe("b.pdf"));
  EXPECT_FALSE(existe("a-base.pdf") || existe("b-base.pdf"));
}

// The end of the program: every job is cancelled as by its own request, and the wait for
// them is bounded.
TEST_F(TarefasExportacao, NoFimDoProgramaCadaTarefaECanceladaEEsperadaComLimite) {
  Portao& p = portao();
  const std::string id = registar(app(parar_em(0, "a-adicionar-carimbos", p)),
                                  {manifesto_com_entradas("a"), manifesto_com_entradas("b")});
  ASSERT_TRUE(eventos_->esperar_fase(id, "a-adicionar-carimbos"));
  // Held at its gate, the job is still running when a wait without time ends.
  EXPECT_FALSE(aguardar_tarefas_exportacao(std::chrono::milliseconds(0)));
  // Sets the cancel flag of every job; the held job only acts on it after its gate opens.
  cancelar_tarefas_exportacao();
  p.abrir();
  // With the gate open, the job reaches a checkpoint and ends cancelled, and the bounded wait
  // returns true.
  EXPECT_TRUE(aguardar_tarefas_exportacao(std::chrono::minutes(5)));
  EXPECT_EQ(estado_json(id),
            R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})");
  EXPECT_FALSE(existe("a.pdf") || existe("b.pdf"));
}

TEST_F(TarefasExportacao, CanceladaEntreManifestosGuardaOPrimeiroFicheiro) {
  Portao& p = portao();
  // Held after the first manifest reports concluida, so the cancel arrives between the two
  // manifests.
  const std::string id = registar(app(parar_em(0, "concluida", p)),
                                  {manifesto_com_entradas("a"), manifesto_com_entradas("b")});
  ASSERT_TRUE(eventos_->esperar_fase(id, "concluida"));
  ASSERT_TRUE(cancelar_exportacao(id).ok());
  p.abrir();
  aguardar_tarefas_exportacao();
  EXPECT_EQ(eventos_->estados(id).back(),
            R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})");
  // The finished first output stays, while the batch still ends cancelled and the second output is
  // never written.
  EXPECT_TRUE(existe("a.pdf"));
  EXPECT_FALSE(existe("b.pdf"));
}

TEST_F(TarefasExportacao, CanceladaDepoisDoUltimoPontoDeControloTerminaConcluida) {
  Portao& p = portao();
  // With one manifest, the concluida hook comes after the last checkpoint, so the cancel is never
  // acted on.
  const std::string id = registar(app(parar_em(0, "concluida", p)), {manifesto_com_entradas("a")});
  ASSERT_TRUE(eventos_->esperar_fase(id, "concluida"));
  ASSERT_TRUE(cancelar_exportacao(id).ok());
  p.abrir();
  aguardar_tarefas_exportacao();
  const std::string r = resultado_json(pasta_ / "a.pdf", 2);
  // The job ends concluida with its result, as if no cancel had been asked.
  EXPECT_EQ(estado_json(id), R"({"fase":"concluida","progresso":1.0,"resultado":)" + r +
                                 R"(,"resultados":[)" + r + "]}");
}

TEST_F(TarefasExportacao, OutraFalhaDepoisDoPedidoDeCancelamentoTerminaCancelada) {
  Portao& p = portao();
  // Held at a-gravar and, once released, fails with "Disco cheio".
  const std::string id =
      registar(app(parar_em(0, "a-gravar", p, "Disco cheio")), {manifesto_com_entradas("a")});
  ASSERT_TRUE(eventos_->esperar_fase(id, "a-gravar"));
  ASSERT_TRUE(cancelar_exportacao(id).ok());
  p.abrir();
  aguardar_tarefas_exportacao();
  // With a cancel pending, the failure ends the job as cancelada but keeps the failure's own
  // message as erro.
  EXPECT_EQ(estado_json(id), R"({"fase":"cancelada","progresso":1.0,"erro":"Disco cheio"})");
}

TEST_F(TarefasExportacao, SegundoManifestoFalhaSemResultadosEOPrimeiroFicheiroFica) {
  Portao& p = portao();
  // The gate is open before registration, so the hook never waits and only the injected failure
  // matters.
  p.abrir();
  const std::string id = registar(app(parar_em(1, "a-criar-indice", p, "Página inexistente")),
                                  {manifesto_com_entradas("a"), manifesto_com_entradas("b")});
  aguardar_tarefas_exportacao();
  const auto estados = eventos_->estados(id);
  // Five states for the first manifest, three phases of the second, then the error make nine, and
  // the last carries no resultado or resultados.
  ASSERT_EQ(estados.size(), 9u);
  EXPECT_EQ(estados[7], R"({"fase":"a-criar-indice","progresso":0.86})");
  EXPECT_EQ(estados[8], R"({"fase":"erro","progresso":1.0,"erro":"Página inexistente"})");
  EXPECT_TRUE(existe("a.pdf"));
  EXPECT_FALSE(existe("b.pdf"));
  // The inputs of both manifests are removed, the failed one's included.
  EXPECT_FALSE(existe("a-base.pdf") || existe("b-ext.pdf"));
}

TEST_F(TarefasExportacao, MensagensDaLimpezaVaoParaOsAvisosOuParaOErro) {
  // A regular file where a folder is expected: a path under it has a file as its parent, so the
  // search for temporaries fails with the system's "Not a directory" text.
  criar_ficheiro(pasta_ / "ficheiro");
  const std::string mensagem =
      "Não foi possível procurar temporários em " + (pasta_ / "ficheiro") + ": Not a directory";
  // The first input's folder is a file: it cannot be searched for temporaries.
  auto com_pasta_ilegivel = [&](const std::string& nome) {
    return manifesto(pasta_ / (nome + ".pdf"), pasta_ / "ficheiro/base.pdf");
  };

  // The second manifest has only a base input, so its result counts one page.
  const std::string ok = registar({manifesto_com_entradas("a"), com_pasta_ilegivel("b")});
  aguardar_tarefas_exportacao();
  const std::string a = resultado_json(pasta_ / "a.pdf", 2);
  // When the export succeeds, the cleanup message becomes a warning in that manifest's avisos
  // list.
  const std::string b = resultado_json(pasta_ / "b.pdf", 1, "\"" + mensagem + "\"");
  EXPECT_EQ(estado_json(ok), R"({"fase":"concluida","progresso":1.0,"resultado":)" + b +
                                 R"(,"resultados":[)" + a + "," + b + "]}");

  const std::string falhou =
      registar(app([](std::size_t, std::string_view) { return Resultado<void>(falha("Falhou")); }),
               {com_pasta_ilegivel("c")});
  aguardar_tarefas_exportacao();
  EXPECT_EQ(estado_json(falhou),
            R"({"fase":"erro","progresso":1.0,"erro":"Falhou; )" + mensagem + "\"}");
}

TEST_F(TarefasExportacao, TarefaInexistenteETarefaTerminada) {
  // Three kinds of id get the same not-found error from both status and cancel: one never
  // registered, an empty one, and one not shaped like an id.
  for (const char* id : {"0-0", "", "não é um id"}) {
    const auto estado = estado_exportacao(id);
    ASSERT_FALSE(estado.ok());
    EXPECT_EQ(estado.erro(), std::string("Tarefa de exportação inexistente: ") + id);
    const auto cancelado = cancelar_exportacao(id);
    ASSERT_FALSE(cancelado.ok());
    EXPECT_EQ(cancelado.erro(), std::string("Tarefa de exportação inexistente: ") + id);
  }
  const std::string id = registar({manifesto_com_entradas("a")});
  aguardar_tarefas_exportacao();
  const std::string antes = estado_json(id);
  const std::size_t eventos_antes = eventos_->eventos().size();
  // Cancelling a finished job succeeds with null each time, and it neither changes the state nor
  // emits an event.
  for (int vez = 0; vez < 2; ++vez) {
    const auto cancelado = cancelar_exportacao(id);
    ASSERT_TRUE(cancelado.ok());
    EXPECT_TRUE(cancelado->is_null());
  }
  EXPECT_EQ(estado_json(id), antes);
  EXPECT_EQ(eventos_->eventos().size(), eventos_antes);
}

TEST_F(TarefasExportacao, IdentificadorEProcessoEContador) {
  // The id is the process id plus the counter value taken by this registration, read just before
  // it; this assumes no other registration happens in between.
  const std::uint64_t proximo = CONTADOR_EXPORTACOES.load();
  const std::string id = registar({manifesto_com_entradas("a")});
  EXPECT_EQ(id, std::to_string(::getpid()) + "-" + std::to_string(proximo));
}

TEST_F(TarefasExportacao, LoteVazioNaoTomaValorDoContador) {
  const std::uint64_t antes = CONTADOR_EXPORTACOES.load();
  // An empty batch is refused before a counter value is taken, so no id number is skipped.
  const auto id = registar_exportacao(app(), {});
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.erro(), "O lote não contém manifestos para exportar");
  EXPECT_EQ(CONTADOR_EXPORTACOES.load(), antes);
}

TEST_F(TarefasExportacao, MuitasTarefasCorremLadoALadoEOEstadoNaoEsperaPorElas) {
  // As many as the blocking pool runs at once (at least 8).
  const std::size_t quantas = std::min<std::size_t>(12, POOL_BLOQUEANTE().maximo());
  std::mutex mutex;
  std::condition_variable chegaram_cv;
  std::size_t chegaram = 0;
  Portao& p = portao();
  // Every job waits inside its pipeline until all have arrived: only jobs that run side by
  // side get there.
  auto encontro = [&](std::size_t, std::string_view fase) -> Resultado<void> {
    // Only the first phase is a meeting point; later phases pass through.
    if (fase != std::string_view("a-ler-pdfs")) return {};
    {
      std::lock_guard<std::mutex> trinco(mutex);
      ++chegaram;
      // Wakes the test thread, which waits until every job has arrived.
      chegaram_cv.notify_all();
    }
    // Each job stays here until the gate opens, so any job not running alongside the others keeps
    // the count short and the wait below times out.
    if (!p.esperar()) return falha("o portão nunca abriu");
    return {};
  };
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < quantas; ++i) {
    ids.push_back(registar(app(encontro), {manifesto_com_entradas("t" + std::to_string(i))}));
  }
  {
    std::unique_lock<std::mutex> trinco(mutex);
    ASSERT_TRUE(
        chegaram_cv.wait_for(trinco, teste::ESPERA_MAXIMA, [&] { return chegaram == quantas; }));
  }
  // Every job is inside its PDF work now; status and cancel answer anyway.
  for (const auto& id : ids)
    EXPECT_EQ(estado_json(id), R"({"fase":"a-ler-pdfs","progresso":0.05})");
  // The first job is cancelled while held; once released it ends cancelled, while the others
  // finish.
  ASSERT_TRUE(cancelar_exportacao(ids.front()).ok());
  p.abrir();
  aguardar_tarefas_exportacao();

  // Every registered id is distinct.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), quantas);
  EXPECT_EQ(estado_json(ids.front()),
            R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})");
  for (std::size_t i = 1; i < quantas; ++i) {
    const auto estados = eventos_->estados(ids[i]);
    ASSERT_EQ(estados.size(), 6u) << ids[i];
    // a-gravar at 0.9 is the fourth of a single manifest's six states.
    EXPECT_EQ(estados[3], R"({"fase":"a-gravar","progresso":0.9})");
    EXPECT_TRUE(existe("t" + std::to_string(i) + ".pdf"));
  }
}

// Jobs run on the blocking pool: beyond its size they wait, in the order they came, "na-fila";
// a status query and a cancel answer while every worker is busy, and a job cancelled while
// queued ends without running, its inputs removed.
TEST_F(TarefasExportacao, TarefasAlemDoPoolEsperamNaFilaPorOrdemEConsultaECancelamentoRespondem) {
  const std::size_t tamanho = POOL_BLOQUEANTE().maximo();
  // At least two more jobs than the pool runs at once, so some of them must queue.
  const std::size_t quantas = std::max<std::size_t>(30, tamanho + 2);
  std::mutex mutex;
  std::condition_variable mudou;
  std::size_t dentro = 0;
  std::size_t mais_dentro = 0;
  Portao& p = portao();
  auto retidas = [&](std::size_t, std::string_view fase) -> Resultado<void> {
    if (fase != std::string_view("a-ler-pdfs")) return {};
    {
      std::lock_guard<std::mutex> trinco(mutex);
      // mais_dentro keeps the peak number of jobs held at once, checked afterwards against the
      // pool size.
      mais_dentro = std::max(mais_dentro, ++dentro);
      mudou.notify_all();
    }
    const bool aberto = p.esperar();
    // The count drops whether or not the gate opened, so dentro stays the number of jobs actually
    // held.
    std::lock_guard<std::mutex> trinco(mutex);
    --dentro;
    if (!aberto) return falha("o portão nunca abriu");
    return {};
  };
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < quantas; ++i) {
    ids.push_back(registar(app(retidas), {manifesto_com_entradas("t" + std::to_string(i))}));
  }
  {
    std::unique_lock<std::mutex> trinco(mutex);
    // Once as many jobs as the pool has workers are held, no worker is free for the rest.
    ASSERT_TRUE(mudou.wait_for(trinco, teste::ESPERA_MAXIMA, [&] { return dentro >= tamanho; }));
  }
  // Every worker is held inside a job: the first jobs run, the others wait for a worker.
  for (std::size_t i = 0; i < quantas; ++i) {
    // Jobs take workers in registration order: the first tamanho ids are inside their first phase
    // and every later one still reads na-fila.
    EXPECT_EQ(estado_json(ids[i]), i < tamanho ? R"({"fase":"a-ler-pdfs","progresso":0.05})"
                                               : R"({"fase":"na-fila","progresso":0.0})")
        << i;
  }
  const std::string ultima = ids.back();
  // The last job is still queued, so its cancel must be answered without a free worker.
  const auto cancelada = cancelar_exportacao(ultima);
  ASSERT_TRUE(cancelada.ok()) << cancelada.erro();
  {
    std::lock_guard<std::mutex> trinco(mutex);
    // Still exactly tamanho held: the cancel neither started the job nor freed a worker.
    EXPECT_EQ(dentro, tamanho);
  }
  p.abrir();
  aguardar_tarefas_exportacao();

  // The pool never ran more jobs at once than its size.
  EXPECT_EQ(mais_dentro, tamanho);
  const std::string final_ =
      R"({"fase":"cancelada","progresso":1.0,"erro":"Exportação cancelada"})";
  // The cancelled queued job emits only its final state, and neither its output nor its inputs
  // remain.
  EXPECT_EQ(eventos_->estados(ultima), std::vector<std::string>{final_});
  const std::string nome = "t" + std::to_string(quantas - 1);
  EXPECT_FALSE(existe(nome + ".pdf") || existe(nome + "-base.pdf") || existe(nome + "-ext.pdf"));
  for (std::size_t i = 0; i + 1 < quantas; ++i) {
    // Every other job went through all six states and wrote its output.
    EXPECT_EQ(eventos_->estados(ids[i]).size(), 6u) << i;
    EXPECT_TRUE(existe("t" + std::to_string(i) + ".pdf")) << i;
  }
}

TEST_F(TarefasExportacao, PipelineQueLancaExcecaoFalhaATarefa) {
  // The first case expects a std::exception's message after "Falha inesperada na exportação: ";
  // the second, with another thrown value, expects that text alone.
  const struct {
    const char* caso;
    PipelineExportacao pipeline;
    const char* estado;
  } casos[] = {
      {"exceção da biblioteca padrão",
       [](const Manifesto&, const std::atomic<bool>&, const ReportarFase&, std::size_t)
           -> Resultado<ResultadoExportacaoPdf> { throw std::runtime_error("inesperado"); },
       R"({"fase":"erro","progresso":1.0,"erro":"Falha inesperada na exportação: inesperado"})"},
      {"valor de outro tipo",
       [](const Manifesto&, const std::atomic<bool>&, const ReportarFase&,
          std::size_t) -> Resultado<ResultadoExportacaoPdf> { throw 7; },
       R"({"fase":"erro","progresso":1.0,"erro":"Falha inesperada na exportação"})"},
  };
  // Each case reuses the name a; manifesto_com_entradas recreates the inputs the previous case
  // removed.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string id =
        registar(AppExportacao{eventos_, c.pipeline}, {manifesto_com_entradas("a")});
    aguardar_tarefas_exportacao();
    EXPECT_EQ(estado_json(id), c.estado);
    // Inputs are removed even when the pipeline throws.
    EXPECT_FALSE(existe("a-base.pdf"));
  }
}

TEST_F(TarefasExportacao, ProgressoFicaEntreZeroEUm) {
  TarefaExportacao tarefa;
  // Values outside [0, 1] are clamped, negative zero prints as 0.0, and NaN becomes 0.0.
  const std::pair<double, const char*> casos[] = {
      {1.5, "1.0"},
      {-0.2, "0.0"},
      {-0.0, "0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"}};
  for (const auto& [valor, texto] : casos) {
    // Called directly on a standalone job under an id picked by the test, so the last recorded
    // state reflects each value in turn.
    atualizar_progresso(*eventos_, "1-2", tarefa, FASE_A_GRAVAR, valor);
    EXPECT_EQ(eventos_->estados("1-2").back(),
              std::string(R"({"fase":"a-gravar","progresso":)") + texto + "}");
  }
}

TEST_F(TarefasExportacao, EmissaoQueFalhaGuardaOEstado) {
  TarefaExportacao tarefa;
  // Makes every later emission fail with this message.
  eventos_->falhar_com("sem janelas");
  ::testing::internal::CaptureStderr();
  atualizar_progresso(*eventos_, "1-3", tarefa, FASE_A_LER_PDFS, 0.05);
  // A failed emission becomes one stderr line naming the job id, and the update itself does not
  // fail.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Não foi possível emitir progresso da exportação 1-3: sem janelas\n");
  // The state was still stored in the job; it is read here through the job's lock.
  const EstadoExportacaoPdf guardado = **tarefa.estado.bloquear();
  EXPECT_EQ(guardado.fase, FASE_A_LER_PDFS);
  EXPECT_EQ(guardado.progresso, 0.05);
}

TEST_F(TarefasExportacao, TrincoDaTarefaPartido) {
  Portao& p = portao();
  const std::string id = registar(app(parar_em(0, "a-ler-pdfs", p)), {manifesto_com_entradas("a")});
  ASSERT_TRUE(eventos_->esperar_fase(id, "a-ler-pdfs"));
  // Looks up the job held at its gate so its state mutex can be poisoned directly.
  auto tarefa = procurar_tarefa_exportacao(id, "");
  ASSERT_TRUE(tarefa.ok());
  quebrar((*tarefa)->estado);

  // With the job's lock poisoned, status and cancel fail with generic messages.
  EXPECT_EQ(estado_exportacao(id).erro(), "Não foi possível consultar o estado da exportação");
  EXPECT_EQ(cancelar_exportacao(id).erro(), "Não foi possível cancelar a exportação");
  // The failed cancel leaves the flag unset, so the job runs on to its end.
  EXPECT_FALSE((*tarefa)->cancelado.load());
  ::testing::internal::CaptureStderr();
  p.abrir();
  aguardar_tarefas_exportacao();
  // Every later update of the job is dropped with one line each, and no event goes out.
  const std::string linha =
      "Não foi possível atualizar o estado da exportação " + id + ": mutex envenenado\n";
  std::string esperado;
  // A single manifest has six states: the first was emitted before the lock broke, and each of the
  // five that follow is dropped with one stderr line.
  for (int i = 0; i < 5; ++i) esperado += linha;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), esperado);
  // Only that first a-ler-pdfs state was recorded.
  EXPECT_EQ(eventos_->estados(id).size(), 1u);
}

TEST_F(TarefasExportacao, TrincoDaFilaPartido) {
  const std::string id = registar({manifesto_com_entradas("a")});
  aguardar_tarefas_exportacao();
  // Poisons the shared queue's lock after the first job has finished.
  quebrar(FILA_EXPORTACOES());
  EXPECT_EQ(estado_exportacao(id).erro(), "Não foi possível consultar as exportações");
  EXPECT_EQ(cancelar_exportacao(id).erro(), "Não foi possível cancelar a exportação");
  const auto novo = registar_exportacao(app(), {manifesto_com_entradas("b")});
  // Cleared before the assertion, so the poisoned queue cannot carry into later tests even if the
  // assertion fails.
  FILA_EXPORTACOES().limpar_envenenamento();
  ASSERT_FALSE(novo.ok());
  // Registration fails at the point where it updates the queue.
  EXPECT_EQ(novo.erro(), "Não foi possível atualizar a fila de exportações");
  // The dropped job never started: its inputs are untouched.
  EXPECT_TRUE(existe("b-base.pdf"));
  // Once the poisoning is cleared, the finished job is found again.
  EXPECT_TRUE(estado_exportacao(id).ok());
}

}  // namespace
}  // namespace zavel::pdf_export
