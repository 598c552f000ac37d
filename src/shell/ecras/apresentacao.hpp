#pragma once

// The loading window and the reveal of the main window: the loading window shows once its page
// has loaded; the main window is revealed (and the loading window closed) once both pages have
// loaded, never sooner than TEMPO_MINIMO_ECRA_CARREGAMENTO after the loading window appeared.
// A failed navigation of the main window shows the offline screen and counts as loaded.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comum/resultado.hpp"
#include "shell/base/estados.hpp"
#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell {

inline constexpr std::chrono::seconds TEMPO_MINIMO_ECRA_CARREGAMENTO{2};

using RelogioMonotono = std::chrono::steady_clock;

// How the reveal reaches time and threads; tests replace them with ones they control.
struct Temporizacao {
  std::function<RelogioMonotono::time_point()> agora = [] { return RelogioMonotono::now(); };
  // TEMPO_MINIMO_ECRA_CARREGAMENTO, or the shorter time the end-to-end tests set.
  RelogioMonotono::duration minimo_ecra_carregamento = TEMPO_MINIMO_ECRA_CARREGAMENTO;
  // Runs `corpo` on a short-lived thread that nobody waits for.
  std::function<Resultado<void>(std::function<void()> corpo)> iniciar_fio;
  std::function<void(RelogioMonotono::duration)> dormir;
  // Posts a task to the main thread.
  std::function<Resultado<void>(std::function<void()> tarefa)> publicar_no_principal;
};

// The two windows and the start-up state, shared by the handlers of both windows and the command
// definir_versao_velto.
struct ContextoEcras {
  std::shared_ptr<EstadoArranque> estado = std::make_shared<EstadoArranque>();
  std::shared_ptr<FlagsArranque> flags = std::make_shared<FlagsArranque>();
  // The main window's current document is the offline page, loaded in place of a failed one.
  std::atomic<bool> documento_sem_ligacao{false};
  std::shared_ptr<OperacoesJanela> carregamento;
  std::shared_ptr<OperacoesJanela> principal;
  Temporizacao tempo;
};

// Real threads and the real clock; `publicar` posts to the main loop.
Temporizacao temporizacao_do_sistema(
    std::function<Resultado<void>(std::function<void()>)> publicar);

// The loading page finished loading.
void tratar_carregamento_ecra(const std::shared_ptr<ContextoEcras>& contexto);

// A page of the main window finished loading.
void tratar_carregamento_destino(const std::shared_ptr<ContextoEcras>& contexto);

// A navigation of the main window to `endereco` completed, with success or failure. A failed
// one that the policy allowed is replaced by the offline page under the same address, so that
// a reload retries it.
void tratar_navegacao_concluida(const std::shared_ptr<ContextoEcras>& contexto, bool sucesso,
                                const std::string& endereco);

bool marcar_destino_carregado(ContextoEcras& contexto);

void pedir_apresentacao_janela_principal(const std::shared_ptr<ContextoEcras>& contexto);

// Rest of the minimum time still to wait after `decorrido`; none when it is over.
std::optional<RelogioMonotono::duration> atraso_restante(
    RelogioMonotono::duration decorrido,
    RelogioMonotono::duration minimo = TEMPO_MINIMO_ECRA_CARREGAMENTO);

// Body of the delay thread.
void agendar_apresentacao_janela_principal(const std::shared_ptr<ContextoEcras>& contexto,
                                           RelogioMonotono::duration restante);

// Main thread; runs once.
void apresentar_janela_principal(ContextoEcras& contexto);

Resultado<void> apresentar_versao_no_ecra_carregamento(OperacoesJanela& carregamento,
                                                       const std::optional<std::string>& versao);

// The command: stores the reported version (none for null) and shows it on the loading page
// when that page has loaded and its window still exists.
Resultado<void> definir_versao_velto(ContextoEcras& contexto,
                                     const std::optional<std::string>& versao);

}  // namespace zavel::shell
