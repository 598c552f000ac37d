/*
 * Coordinates start-up between the two windows. The loading window shows when its page loads. The
 * main window is revealed once both pages have loaded and the loading window's minimum time has
 * passed, and the loading window is closed after the main window paints. The load handlers and
 * definir_versao_velto share DadosArranque under the EstadoArranque lock. Each path ends in
 * pedir_apresentacao_janela_principal, which schedules the reveal at most once: either directly,
 * or through a sleeping thread that posts apresentar_janela_principal to the main thread.
 */
#include "shell/ecras/apresentacao.hpp"

#include <string_view>
#include <system_error>
#include <thread>

#include "shell/base/linha_erro.hpp"
#include "shell/base/tempos_teste.hpp"
#include "shell/ecras/monitores.hpp"
#include "shell/ecras/versao_velto.hpp"
#include "shell/scripts_pagina/scripts_ecras.hpp"

namespace zavel::shell {

namespace {

// The lock's own error text, where a line carries "{e}" for a broken lock.
constexpr std::string_view ERRO_TRINCO = "mutex envenenado";

// Writes one error line of the form "texto: erro".
void escrever_falha(std::string_view texto, std::string_view erro) {
  escrever_linha_erro(std::string(texto) + ": " + std::string(erro));
}

void avaliar_ou_escrever(OperacoesJanela& janela, const std::string& script,
                         std::string_view texto_falha) {
  // A failed script is only logged; the window's work goes on.
  if (auto avaliado = janela.avaliar_script(script); !avaliado) {
    escrever_falha(texto_falha, avaliado.erro());
  }
}

// Step 2 of the reveal: bring a window that no monitor shows back to the primary one.
void corrigir_posicao(OperacoesJanela& janela) {
  constexpr std::string_view texto = "Não foi possível corrigir a posição da janela principal";
  auto maximizada = janela.maximizada();
  if (!maximizada) return escrever_falha(texto, maximizada.erro());
  auto posicao = janela.posicao_exterior();
  if (!posicao) return escrever_falha(texto, posicao.erro());
  auto tamanho = janela.tamanho_exterior();
  if (!tamanho) return escrever_falha(texto, tamanho.erro());
  auto monitores = janela.monitores();
  if (!monitores) return escrever_falha(texto, monitores.erro());
  // With an empty monitor list there is nothing to compare against, so the position is left as it
  // is.
  if (monitores->empty() || janela_visivel_em_monitor(*posicao, *tamanho, *monitores)) return;

  auto principal = janela.monitor_principal();
  if (!principal) return escrever_falha(texto, principal.erro());
  // The primary monitor may be unknown; in that case the first listed monitor is used.
  const Monitor monitor = principal->value_or(monitores->front());

  auto centrada = centrar_janela_no_monitor(janela, *maximizada, monitor);
  // A window that was not maximised only needs centring. A maximised one is maximised again after
  // centring.
  if (!*maximizada) {
    if (!centrada) escrever_falha(texto, centrada.erro());
    return;
  }
  auto remaximizada = janela.maximizar();
  // When both steps fail, both errors are written, the maximise error first.
  if (!centrada && !remaximizada) {
    escrever_falha("Não foi possível restaurar o estado maximizado", remaximizada.erro());
    escrever_falha(texto, centrada.erro());
  } else if (!centrada) {
    escrever_falha(texto, centrada.erro());
  } else if (!remaximizada) {
    escrever_falha(texto, remaximizada.erro());
  }
}

void fechar_ecra_carregamento(OperacoesJanela& carregamento) {
  auto fechada = carregamento.fechar();
  // A closed window needs nothing more. If closing fails, destroying the window is the fallback,
  // and each failure gets its own line.
  if (fechada) return;
  escrever_falha("Não foi possível fechar o ecrã de carregamento", fechada.erro());
  if (auto destruida = carregamento.destruir(); !destruida) {
    escrever_falha("Não foi possível remover o ecrã de carregamento", destruida.erro());
  }
}

}  // namespace

Temporizacao temporizacao_do_sistema(
    std::function<Resultado<void>(std::function<void()>)> publicar) {
  Temporizacao tempo;
  // The thread is detached and nothing joins it. If thread creation fails, the std::system_error
  // becomes a failed Resultado, which lets pedir_apresentacao_janela_principal reveal the window
  // at once.
  tempo.iniciar_fio = [](std::function<void()> corpo) -> Resultado<void> {
    try {
      std::thread(std::move(corpo)).detach();
    } catch (const std::system_error& erro) {
      return falha(erro.what());
    }
    return {};
  };
  tempo.dormir = [](RelogioMonotono::duration espera) { std::this_thread::sleep_for(espera); };
  tempo.publicar_no_principal = std::move(publicar);
  tempo.minimo_ecra_carregamento =
      tempo_para_testes(VARIAVEL_TESTE_ECRA_CARREGAMENTO, TEMPO_MINIMO_ECRA_CARREGAMENTO);
  return tempo;
}

void tratar_carregamento_ecra(const std::shared_ptr<ContextoEcras>& contexto) {
  // `inicio` stays empty when the loading window could not be shown. With no start time,
  // pedir_apresentacao_janela_principal applies no minimum wait.
  std::optional<RelogioMonotono::time_point> inicio;
  if (auto mostrada = contexto->carregamento->mostrar(); !mostrada) {
    escrever_falha("Não foi possível apresentar o ecrã de carregamento", mostrada.erro());
  } else {
    inicio = contexto->tempo.agora();
  }

  {
    auto estado = contexto->estado->bloquear();
    if (!estado) {
      escrever_falha("Não foi possível atualizar o estado do ecrã de carregamento", ERRO_TRINCO);
      return;
    }
    // On a second finish of the loading page, the recorded start time and the flag stay as they
    // were, and this call stops here.
    if ((*estado)->ecra_carregamento_pronto) return;
    (*estado)->ecra_carregamento_pronto = true;
    (*estado)->inicio_ecra_carregamento = inicio;
  }

  // The outer optional says whether a version has been reported. The inner one is the reported
  // value, which is empty for null. If definir_versao_velto ran before this page was ready, the
  // version it stored is shown here.
  std::optional<std::optional<std::string>> versao;
  if (auto estado = contexto->estado->bloquear(); !estado) {
    escrever_falha("Não foi possível ler a versão do Velto para o ecrã de carregamento",
                   ERRO_TRINCO);
  } else if ((*estado)->versao_comunicada) {
    versao = (*estado)->versao_velto;
  }
  if (versao) {
    if (auto apresentada = apresentar_versao_no_ecra_carregamento(*contexto->carregamento, *versao);
        !apresentada) {
      escrever_linha_erro(apresentada.erro());
    }
  }

  // The reveal happens only if the destination has also loaded; otherwise the destination's
  // handler asks again later.
  pedir_apresentacao_janela_principal(contexto);
}

void tratar_carregamento_destino(const std::shared_ptr<ContextoEcras>& contexto) {
  // exchange clears the flag, so only the load of the offline page itself takes this branch. The
  // next load, such as a retry, gets the connection monitor and the version probe.
  if (contexto->documento_sem_ligacao.exchange(false)) {
    // The offline page itself: only its retry, no monitor and no version probe.
    avaliar_ou_escrever(*contexto->principal, script_repetir_ligacao(),
                        "Não foi possível apresentar o ecrã sem ligação");
  } else {
    avaliar_ou_escrever(*contexto->principal,
                        script_monitor_ligacao(gerar_script_ecra_sem_ligacao()),
                        "Não foi possível instalar o monitor de ligação");
    avaliar_ou_escrever(*contexto->principal, script_sonda_versao(),
                        "Não foi possível obter a versão do Velto");
  }
  if (marcar_destino_carregado(*contexto)) pedir_apresentacao_janela_principal(contexto);
}

void tratar_navegacao_concluida(const std::shared_ptr<ContextoEcras>& contexto, bool sucesso,
                                const std::string& endereco) {
  if (sucesso) {
    // A success clears the flag, so any later failure report for the same navigation is ignored.
    contexto->flags->navegacao_em_curso.store(false);
    return;
  }
  // Only a navigation that the policy allowed, and only its first failure report.
  if (!contexto->flags->navegacao_em_curso.exchange(false)) return;
  // The flag is set before the offline page loads, so that load finishes in the offline branch of
  // tratar_carregamento_destino. It is reset when the load could not even start.
  contexto->documento_sem_ligacao.store(true);
  if (auto carregado =
          contexto->principal->carregar_html_alternativo(gerar_script_ecra_sem_ligacao(), endereco);
      !carregado) {
    contexto->documento_sem_ligacao.store(false);
    escrever_falha("Não foi possível apresentar o ecrã sem ligação", carregado.erro());
  }
  // The failed destination counts as loaded, so an unreachable site does not hold the main window
  // hidden.
  marcar_destino_carregado(*contexto);
  pedir_apresentacao_janela_principal(contexto);
}

bool marcar_destino_carregado(ContextoEcras& contexto) {
  auto estado = contexto.estado->bloquear();
  if (!estado) {
    escrever_falha("Não foi possível atualizar o estado do destino", ERRO_TRINCO);
    return false;
  }
  (*estado)->destino_carregado = true;
  (*estado)->janela_principal = contexto.principal;
  return true;
}

std::optional<RelogioMonotono::duration> atraso_restante(RelogioMonotono::duration decorrido,
                                                         RelogioMonotono::duration minimo) {
  // A negative elapsed time counts as zero. For example, with a 2 s minimum, 500 ms elapsed gives
  // 1.5 s, and 2.3 s elapsed gives none.
  if (decorrido < RelogioMonotono::duration::zero()) decorrido = RelogioMonotono::duration::zero();
  if (decorrido >= minimo) return std::nullopt;
  return minimo - decorrido;
}

void pedir_apresentacao_janela_principal(const std::shared_ptr<ContextoEcras>& contexto) {
  std::optional<RelogioMonotono::duration> restante;
  {
    auto estado = contexto->estado->bloquear();
    if (!estado) {
      escrever_falha("Não foi possível verificar o estado do arranque", ERRO_TRINCO);
      return;
    }
    DadosArranque& e = **estado;
    // All four conditions must hold. apresentacao_agendada is set under the same lock, so callers
    // racing from both windows schedule the reveal only once.
    if (!e.ecra_carregamento_pronto || !e.destino_carregado || e.apresentacao_agendada ||
        !e.janela_principal) {
      return;
    }
    e.apresentacao_agendada = true;
    // When no start time is known, `restante` stays empty and the reveal is immediate.
    if (e.inicio_ecra_carregamento) {
      restante = atraso_restante(contexto->tempo.agora() - *e.inicio_ecra_carregamento,
                                 contexto->tempo.minimo_ecra_carregamento);
    }
  }
  if (!restante || *restante == RelogioMonotono::duration::zero()) {
    apresentar_janela_principal(*contexto);
    return;
  }
  auto iniciado = contexto->tempo.iniciar_fio(
      [contexto, espera = *restante] { agendar_apresentacao_janela_principal(contexto, espera); });
  if (!iniciado) {
    // Without the delay thread nothing would ever reveal the window: reveal it now instead.
    escrever_falha("Não foi possível agendar a apresentação da janela principal", iniciado.erro());
    apresentar_janela_principal(*contexto);
  }
}

void agendar_apresentacao_janela_principal(const std::shared_ptr<ContextoEcras>& contexto,
                                           RelogioMonotono::duration restante) {
  // Runs on the delay thread. After the sleep, the reveal is posted to the main thread rather than
  // run here.
  contexto->tempo.dormir(restante);
  auto publicado =
      contexto->tempo.publicar_no_principal([contexto] { apresentar_janela_principal(*contexto); });
  if (publicado) return;
  escrever_falha("Não foi possível agendar a apresentação da janela principal", publicado.erro());
  auto estado = contexto->estado->bloquear();
  if (!estado) {
    escrever_falha("Não foi possível repor o estado do arranque", ERRO_TRINCO);
    return;
  }
  (*estado)->apresentacao_agendada = false;
}

void apresentar_janela_principal(ContextoEcras& contexto) {
  // exchange makes the reveal run only once. The flag is reset below only when showing fails, so a
  // later call can try again; a failed focus does not reset it.
  if (contexto.flags->apresentacao_feita.exchange(true)) return;
  OperacoesJanela& principal = *contexto.principal;
  corrigir_posicao(principal);
  if (auto mostrada = principal.mostrar(); !mostrada) {
    contexto.flags->apresentacao_feita.store(false);
    escrever_falha("Não foi possível apresentar a janela principal", mostrada.erro());
    return;
  }
  if (auto focada = principal.focar(); !focada) {
    escrever_falha("Não foi possível focar a janela principal", focada.erro());
  }
  // The loading window goes once the main window has painted, so no empty window is ever seen.
  principal.depois_de_pintar(
      [carregamento = contexto.carregamento] { fechar_ecra_carregamento(*carregamento); });
}

Resultado<void> apresentar_versao_no_ecra_carregamento(OperacoesJanela& carregamento,
                                                       const std::optional<std::string>& versao) {
  if (auto avaliado = carregamento.avaliar_script(script_versao_ecra_carregamento(versao));
      !avaliado) {
    return falha("Não foi possível apresentar a versão do Velto: " + avaliado.erro());
  }
  return {};
}

Resultado<void> definir_versao_velto(ContextoEcras& contexto,
                                     const std::optional<std::string>& versao) {
  // The version is validated before anything is stored, so an invalid one leaves the state
  // unchanged and is reported as the command's failure.
  auto valida = validar_versao_velto(versao);
  if (!valida) return valida.erro_como_valor();
  bool ecra_pronto = false;
  {
    auto estado = contexto.estado->bloquear();
    if (!estado) {
      return falha("Não foi possível atualizar o estado do arranque: " + std::string(ERRO_TRINCO));
    }
    (*estado)->versao_velto = *valida;
    (*estado)->versao_comunicada = true;
    // Readiness is read under the lock, and the script runs outside it. If the loading page is not
    // ready yet, tratar_carregamento_ecra shows the stored version once it is, so the page gets
    // the version whichever comes first.
    ecra_pronto = (*estado)->ecra_carregamento_pronto;
  }
  if (ecra_pronto && contexto.carregamento->existe()) {
    return apresentar_versao_no_ecra_carregamento(*contexto.carregamento, *valida);
  }
  return {};
}

}  // namespace zavel::shell
