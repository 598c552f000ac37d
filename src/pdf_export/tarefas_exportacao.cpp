#include "pdf_export/tarefas_exportacao.hpp"

#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>

#include "comum/contadores.hpp"
#include "comum/fronteira.hpp"
#include "comum/pool_fios.hpp"
#include "pdf_export/cancelamento_exportacao.hpp"
#include "pdf_export/estado_exportacao_json.hpp"
#include "pdf_export/limpeza_exportacao.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace zavel::pdf_export {
namespace {

// One whole line at once, so lines of jobs running side by side never interleave.
void escrever_erro(const std::string& linha) {
  std::cerr << (linha + "\n") << std::flush;
}

// Job bodies queued or running; nobody holds a handle on them, so this is how anyone can wait.
struct TarefasEmCurso {
  std::mutex mutex;
  std::condition_variable terminou;
  std::size_t quantas = 0;
};

// Never destroyed: a job may still be finishing while the process exits.
TarefasEmCurso& em_curso() {
  static auto* tarefas = new TarefasEmCurso;
  return *tarefas;
}

void contar_inicio() {
  std::lock_guard<std::mutex> trinco(em_curso().mutex);
  ++em_curso().quantas;
}

void contar_fim() {
  auto& t = em_curso();
  std::lock_guard<std::mutex> trinco(t.mutex);
  --t.quantas;
  t.terminou.notify_all();
}

// The pipeline should answer every failure as a value; one that throws anyway fails its job
// instead of ending the process.
Resultado<ResultadoExportacaoPdf> correr_pipeline(const PipelineExportacao& exportar,
                                                  const Manifesto& manifesto,
                                                  const std::atomic<bool>& cancelado,
                                                  const ReportarFase& reportar,
                                                  std::size_t indice) {
  return na_fronteira("Falha inesperada na exportação: ",
                      [&] { return exportar(manifesto, cancelado, reportar, indice); });
}

Resultado<void> emitir(const EmissorEventos& eventos, std::string_view payload) {
  // The shell's emitter is outside this module: what it throws stays here.
  return na_fronteira([&] { return eventos.emitir(EVENTO_PROGRESSO_EXPORTACAO, payload); });
}

std::string juntar(const std::vector<std::string>& textos, std::string_view separador) {
  std::string junto;
  for (std::size_t i = 0; i < textos.size(); ++i) {
    if (i > 0) junto += separador;
    junto += textos[i];
  }
  return junto;
}

// Takes everything by value so that the job's manifests, record share and app handle are
// released before the job counts as finished.
void correr_tarefa(std::vector<Manifesto> manifestos, AppExportacao app, std::string id,
                   std::shared_ptr<TarefaExportacao> tarefa) {
  try {
    executar_tarefa_exportacao(std::move(manifestos), app, id, *tarefa);
  } catch (...) {
    // Only a failure to allocate can get here; the job keeps its last state.
    escrever_erro("Falha ao executar a exportação " + id);
  }
}

}  // namespace

MutexEnvenenavel<RegistoExportacoes>& FILA_EXPORTACOES() {
  // Never destroyed: jobs hold its records until the very end of the process.
  static auto* fila = new MutexEnvenenavel<RegistoExportacoes>;
  return *fila;
}

std::string novo_id_tarefa() {
  const auto pid = static_cast<std::uint32_t>(::getpid());
  return std::to_string(pid) + "-" + std::to_string(tomar_valor(CONTADOR_EXPORTACOES));
}

Resultado<std::string> enfileirar_exportacao(const AppExportacao& app,
                                             std::vector<Manifesto> manifestos) {
  for (const auto& manifesto : manifestos) {
    if (auto valido = validar_manifesto(manifesto); !valido) return valido.erro_como_valor();
  }
  return registar_exportacao(app, std::move(manifestos));
}

Resultado<std::string> registar_exportacao(const AppExportacao& app,
                                           std::vector<Manifesto> manifestos) {
  if (manifestos.empty()) return falha(std::string(TEXTO_LOTE_VAZIO));
  std::string id = novo_id_tarefa();
  auto tarefa = std::make_shared<TarefaExportacao>();
  {
    auto fila = FILA_EXPORTACOES().bloquear();
    if (!fila) return falha("Não foi possível atualizar a fila de exportações");
    (*fila)->emplace(id, tarefa);
  }
  contar_inicio();
  // Queued in order: the job stays "na-fila" until a worker takes it.
  auto posta = na_fronteira([&] {
    return POOL_BLOQUEANTE().executar(
        [manifestos = std::move(manifestos), app, id, tarefa]() mutable {
          correr_tarefa(std::move(manifestos), std::move(app), std::move(id), std::move(tarefa));
          contar_fim();
        });
  });
  if (!posta) {
    // No worker for the job: it is registered already, so it must not stay queued forever.
    contar_fim();
    atualizar_progresso(*app.eventos, id, *tarefa, FASE_ERRO, 1.0,
                        "Não foi possível iniciar a exportação: " + posta.erro());
  }
  return id;
}

void executar_tarefa_exportacao(std::vector<Manifesto> manifestos, const AppExportacao& app,
                                const std::string& id_tarefa, TarefaExportacao& tarefa) {
  const std::size_t total = manifestos.size();
  std::vector<ResultadoExportacaoPdf> resultados;
  resultados.reserve(total);
  std::optional<std::string> erro;
  const ReportarFase reportar = [&](std::size_t indice, std::string_view fase, double fracao) {
    reportar_fase(*app.eventos, id_tarefa, tarefa, total, indice, fase, fracao);
  };
  for (std::size_t i = 0; i < total; ++i) {
    if (auto ativa = verificar_cancelamento(tarefa.cancelado); !ativa) {
      erro = ativa.erro();
      break;
    }
    auto resultado = correr_pipeline(app.exportar, manifestos[i], tarefa.cancelado, reportar, i);
    if (!resultado) {
      erro = resultado.erro();
      break;
    }
    resultados.push_back(std::move(resultado).valor());
  }

  const std::vector<std::string> mensagens = limpar_exportacao(manifestos);
  if (erro) {
    if (!mensagens.empty()) *erro += "; " + juntar(mensagens, "; ");
    const char* fase = tarefa.cancelado.load() ? FASE_CANCELADA : FASE_ERRO;
    atualizar_progresso(*app.eventos, id_tarefa, tarefa, fase, 1.0, std::move(erro));
    return;
  }
  std::optional<ResultadoExportacaoPdf> ultimo;
  if (!resultados.empty()) {
    auto& avisos = resultados.back().avisos;
    avisos.insert(avisos.end(), mensagens.begin(), mensagens.end());
    ultimo = resultados.back();
  }
  atualizar_progresso(*app.eventos, id_tarefa, tarefa, FASE_CONCLUIDA, 1.0, std::nullopt,
                      std::move(ultimo), std::move(resultados));
}

void atualizar_progresso(const EmissorEventos& eventos, const std::string& id_tarefa,
                         TarefaExportacao& tarefa, std::string_view fase, double progresso,
                         std::optional<std::string> erro,
                         std::optional<ResultadoExportacaoPdf> resultado,
                         std::optional<std::vector<ResultadoExportacaoPdf>> resultados) {
  auto estado = tarefa.estado.bloquear();
  if (!estado) {
    escrever_erro("Não foi possível atualizar o estado da exportação " + id_tarefa +
                  ": mutex envenenado");
    return;
  }
  // fmax turns NaN into 0.0, and adding 0.0 turns -0.0 into 0.0.
  const double limitado = std::fmin(1.0, std::fmax(0.0, progresso)) + 0.0;
  **estado = EstadoExportacaoPdf{std::string(fase), limitado, std::move(erro), std::move(resultado),
                                 std::move(resultados)};
  // Emitted under the job's lock so the pages see the job's states in the order they were set.
  const auto emitido = emitir(eventos, serializar_evento_progresso(id_tarefa, **estado));
  if (!emitido) {
    escrever_erro("Não foi possível emitir progresso da exportação " + id_tarefa + ": " +
                  emitido.erro());
  }
}

void reportar_fase(const EmissorEventos& eventos, const std::string& id_tarefa,
                   TarefaExportacao& tarefa, std::size_t total, std::size_t indice,
                   std::string_view fase, double fracao) {
  const double progresso = (static_cast<double>(indice) + fracao) / static_cast<double>(total);
  atualizar_progresso(eventos, id_tarefa, tarefa, fase, progresso);
}

Resultado<std::shared_ptr<TarefaExportacao>> procurar_tarefa_exportacao(
    const std::string& id_tarefa, std::string_view texto_fila_bloqueada) {
  auto fila = FILA_EXPORTACOES().bloquear();
  if (!fila) return falha(std::string(texto_fila_bloqueada));
  const auto encontrada = (*fila)->find(id_tarefa);
  if (encontrada == (*fila)->end()) return falha("Tarefa de exportação inexistente: " + id_tarefa);
  return encontrada->second;
}

void aguardar_tarefas_exportacao() {
  auto& t = em_curso();
  std::unique_lock<std::mutex> trinco(t.mutex);
  t.terminou.wait(trinco, [&] { return t.quantas == 0; });
}

bool aguardar_tarefas_exportacao(std::chrono::milliseconds limite) {
  auto& t = em_curso();
  std::unique_lock<std::mutex> trinco(t.mutex);
  return t.terminou.wait_for(trinco, limite, [&] { return t.quantas == 0; });
}

void cancelar_tarefas_exportacao() {
  std::vector<std::shared_ptr<TarefaExportacao>> tarefas;
  {
    auto fila = FILA_EXPORTACOES().bloquear();
    if (!fila) return;
    for (const auto& [id, tarefa] : **fila) tarefas.push_back(tarefa);
  }
  // Each job's lock is taken outside the registry's, as everywhere else.
  for (const auto& tarefa : tarefas) {
    auto estado = tarefa->estado.bloquear();
    tarefa->cancelado.store(true);
  }
}

}  // namespace zavel::pdf_export
