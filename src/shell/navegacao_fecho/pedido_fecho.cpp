/*
 * Numbers the main window's close requests and decides, through atomics in a shared
 * EstadoPedidoFecho, whether a request's watchdog may still destroy the window.
 * tratar_pedido_fecho takes the next number, marks it confirmed at once when the page has
 * listeners, announces it and starts a watchdog. The watchdog sleeps, then acts only if no newer
 * request, confirmation or destruction came in the meantime. A navigation bumps the request
 * counter, which makes every pending watchdog and confirmation stale, and opens a new page
 * generation; registrations count only after registar_pagina_atual has matched the page to that
 * generation.
 */
#include "shell/navegacao_fecho/pedido_fecho.hpp"

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "shell/base/linha_erro.hpp"
#include "shell/base/tempos_teste.hpp"

namespace zavel::shell {

void registar_navegacao_permitida(EstadoPedidoFecho& estado,
                                  std::atomic<bool>& navegacao_em_curso) {
  navegacao_em_curso.store(true);
  // Taking a number here makes any pending request stale: its watchdog finds ultimo_pedido changed
  // and stays idle, and a late confirmation of it is refused.
  estado.ultimo_pedido.fetch_add(1);
  estado.geracao_navegacao.fetch_add(1);
  // The count restarts at zero because the listeners belonged to the page being left.
  estado.escutas.store(0);
}

void registar_pagina_atual(EstadoPedidoFecho& estado) {
  // Until this runs after a navigation, the two generations differ and every registration is
  // ignored; e.g. a navigation moves geracao_navegacao from 3 to 4 while geracao_pagina stays 3.
  estado.geracao_pagina.store(estado.geracao_navegacao.load());
}

bool escuta_da_pagina_atual(const EstadoPedidoFecho& estado) {
  return estado.geracao_pagina.load() == estado.geracao_navegacao.load();
}

std::uint64_t tratar_pedido_fecho(EstadoPedidoFecho& estado, const AcoesPedidoFecho& acoes) {
  // fetch_add gives the old value, so with ultimo_pedido at 7 this request is 8 and the counter
  // ends at 8.
  const std::uint64_t pedido = estado.ultimo_pedido.fetch_add(1) + 1;
  // Counting it as confirmed before the announcement leaves the closing to the listening page; the
  // watchdog will not act on this number.
  if (estado.escutas.load() > 0) estado.pedido_confirmado.store(pedido);
  if (auto emitido = acoes.emitir_evento(pedido); !emitido) {
    escrever_linha_erro("Falha ao emitir pedido de fecho: " + emitido.erro());
  }
  // Started even when the announcement failed, so the window still closes after the wait.
  acoes.iniciar_vigia(pedido);
  return pedido;
}

bool vigia_deve_agir(const EstadoPedidoFecho& estado, std::uint64_t pedido) {
  return estado.ultimo_pedido.load() == pedido && estado.pedido_confirmado.load() != pedido &&
         !estado.a_fechar.load();
}

bool vigiar_pedido_fecho(OperacoesJanela& janela, EstadoPedidoFecho& estado, std::uint64_t pedido,
                         const std::function<void(std::chrono::nanoseconds)>& dormir,
                         std::chrono::nanoseconds espera) {
  dormir(espera);
  if (!vigia_deve_agir(estado, pedido)) return false;
  // Raised before destroying so a concurrent watchdog or fechar_janela sees the window already
  // going.
  estado.a_fechar.store(true);
  // Destroy, not close: no new close request arises.
  if (auto destruida = janela.destruir(); !destruida) {
    // Lowered on failure so a later request's watchdog can try again; the call still reports that
    // it acted.
    estado.a_fechar.store(false);
    escrever_linha_erro("Falha ao fechar janela após timeout: " + destruida.erro());
  }
  return true;
}

void iniciar_vigia_pedido_fecho(std::shared_ptr<OperacoesJanela> janela,
                                std::shared_ptr<EstadoPedidoFecho> estado, std::uint64_t pedido) {
  // The end-to-end tests shorten the wait and wait for the watchdog's decision.
  const bool em_teste = std::getenv(VARIAVEL_TESTE_VIGIA_FECHO) != nullptr;
  const auto espera = tempo_para_testes(VARIAVEL_TESTE_VIGIA_FECHO, TEMPO_VIGIA_FECHO);
  try {
    // The detached thread owns both shared pointers, so the window operations and the state live
    // until the watchdog ends.
    std::thread([janela = std::move(janela), estado = std::move(estado), pedido, em_teste, espera] {
      const bool agiu = vigiar_pedido_fecho(
          *janela, *estado, pedido,
          [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }, espera);
      if (em_teste) {
        escrever_linha_erro("teste: vigia do pedido de fecho " + std::to_string(pedido) +
                            (agiu ? ": agiu" : ": não agiu"));
      }
    }).detach();
  } catch (const std::system_error& erro) {
    // The window stays: a later close request tries again.
    escrever_linha_erro(std::string("Não foi possível iniciar a vigia do pedido de fecho: ") +
                        erro.what());
  }
}

Resultado<void> fechar_janela(OperacoesJanela& chamadora, EstadoPedidoFecho& estado) {
  // Same order as the watchdog: flag first, so a watchdog waking now does not destroy the window a
  // second time.
  estado.a_fechar.store(true);
  if (auto destruida = chamadora.destruir(); !destruida) {
    estado.a_fechar.store(false);
    return falha("Não foi possível fechar a janela: " + destruida.erro());
  }
  return {};
}

Resultado<void> registar_escuta_pedido_fecho(EstadoPedidoFecho& estado, bool ativo) {
  // The page being left: its listeners went with the navigation's reset.
  if (!escuta_da_pagina_atual(estado)) return {};
  if (ativo) {
    estado.escutas.fetch_add(1);
    return {};
  }
  std::uint64_t atual = estado.escutas.load();
  do {
    // compare_exchange_weak reloads atual when it fails, so the zero check repeats on the fresh
    // count and the counter never drops below zero.
    if (atual == 0) return falha("Não existe uma escuta de fecho para remover");
  } while (!estado.escutas.compare_exchange_weak(atual, atual - 1));
  return {};
}

Resultado<void> confirmar_rececao_pedido_fecho(EstadoPedidoFecho& estado, std::uint64_t pedido) {
  // A number from before a newer request or a navigation no longer matches and is refused.
  if (pedido != estado.ultimo_pedido.load()) {
    return falha("O pedido de fecho já não está ativo");
  }
  estado.pedido_confirmado.store(pedido);
  return {};
}

}  // namespace zavel::shell
