#pragma once

// Export jobs: the process-wide registry, the job record, the job body that runs the
// manifests of one job one after another as one piece of work of the bounded blocking pool
// (POOL_BLOQUEANTE; jobs beyond its size wait in order, "na-fila"), and the progress updates
// that store a job's state and announce it to the pages.
//
// Locks: the registry's lock covers one insertion or one lookup and is released before a
// job's lock is taken; a job's lock covers one state replacement with its event, or one copy,
// or setting the cancel flag. PDF work and clean-up run outside both, so a status query or a
// cancel never waits for them.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "comum/mutex_envenenavel.hpp"
#include "comum/resultado.hpp"
#include "pdf_export/estado_exportacao.hpp"
#include "pdf_export/eventos.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

inline constexpr std::string_view TEXTO_LOTE_VAZIO = "O lote não contém manifestos para exportar";

// What a job needs of the program around it: where its events go, and the export of one
// manifest (`exportar_manifesto` in the program).
struct AppExportacao {
  std::shared_ptr<const EmissorEventos> eventos;  // never null
  PipelineExportacao exportar;
};

// One job, shared by the registry and by the job's body.
struct TarefaExportacao {
  MutexEnvenenavel<EstadoExportacaoPdf> estado;  // starts "na-fila", 0.0
  std::atomic<bool> cancelado{false};            // set only by a cancel request, never reset
};

using RegistoExportacoes = std::unordered_map<std::string, std::shared_ptr<TarefaExportacao>>;

// The registry, created on first use. Entries are never removed: a finished job stays
// queryable until the process ends.
MutexEnvenenavel<RegistoExportacoes>& FILA_EXPORTACOES();

// "{pid}-{n}", n taken from CONTADOR_EXPORTACOES.
std::string novo_id_tarefa();

// Validates every manifest in list order (the first failure is the answer, unchanged, and no
// id is taken), then registers and starts the job: its `idTarefa`.
Resultado<std::string> enfileirar_exportacao(const AppExportacao& app,
                                             std::vector<Manifesto> manifestos);

// Steps after validation: takes an id, registers the job and queues its body on the blocking
// pool without waiting for it. The list must not be empty (answered with the batch text).
Resultado<std::string> registar_exportacao(const AppExportacao& app,
                                           std::vector<Manifesto> manifestos);

// The job body: every outcome ends up in the job's state.
void executar_tarefa_exportacao(std::vector<Manifesto> manifestos, const AppExportacao& app,
                                const std::string& id_tarefa, TarefaExportacao& tarefa);

// Replaces the whole state (progresso kept within 0.0 to 1.0) and emits it, under the job's
// lock; failures are written to the standard error stream.
void atualizar_progresso(
    const EmissorEventos& eventos, const std::string& id_tarefa, TarefaExportacao& tarefa,
    std::string_view fase, double progresso, std::optional<std::string> erro = std::nullopt,
    std::optional<ResultadoExportacaoPdf> resultado = std::nullopt,
    std::optional<std::vector<ResultadoExportacaoPdf>> resultados = std::nullopt);

// A pipeline report for manifest `indice` of `total`: progresso (indice + fracao) / total.
void reportar_fase(const EmissorEventos& eventos, const std::string& id_tarefa,
                   TarefaExportacao& tarefa, std::size_t total, std::size_t indice,
                   std::string_view fase, double fracao);

// The registered job, or the text of `texto_fila_bloqueada` / "Tarefa de exportação
// inexistente: {id}".
Resultado<std::shared_ptr<TarefaExportacao>> procurar_tarefa_exportacao(
    const std::string& id_tarefa, std::string_view texto_fila_bloqueada);

// Waits until every job body queued in this process has returned (tests, and a shutdown that
// wants the jobs' files settled).
void aguardar_tarefas_exportacao();
// The same, at most `limite`: false when some job body is still running then.
bool aguardar_tarefas_exportacao(std::chrono::milliseconds limite);

// Sets the cancel flag of every registered job, as a cancel request of each would (the end
// of the program).
void cancelar_tarefas_exportacao();

}  // namespace zavel::pdf_export
