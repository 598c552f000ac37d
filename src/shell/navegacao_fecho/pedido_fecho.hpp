#pragma once

// The close handshake of the main window: a user's close request is held back and announced to
// the page, which may finish its work and close the window itself; without a listener a watchdog
// destroys the window unless the page confirms the request in time.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "comum/resultado.hpp"
#include "shell/base/estados.hpp"
#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell {

inline constexpr std::chrono::seconds TEMPO_VIGIA_FECHO{5};
inline constexpr std::string_view EVENTO_PEDIDO_FECHO = "mirot-pedido-fecho";

// An allowed navigation of the main window: the new page must register its listeners again,
// and the page being left can no longer register any (a new page generation).
void registar_navegacao_permitida(EstadoPedidoFecho& estado, std::atomic<bool>& navegacao_em_curso);

// The main window shows the page of the latest allowed navigation: its document was committed,
// or the navigation stopped before one and the page stays. Its registrations count from now on.
void registar_pagina_atual(EstadoPedidoFecho& estado);

// A registration counts only when it comes from the page of the latest allowed navigation.
// The page's messages and its load events reach the program in the order they were sent, so
// one arriving between a navigation's start and its document comes from the page being left.
bool escuta_da_pagina_atual(const EstadoPedidoFecho& estado);

// What a close request reaches: the pages' event and a watchdog thread for request n.
struct AcoesPedidoFecho {
  std::function<Resultado<void>(std::uint64_t pedido)> emitir_evento;
  std::function<void(std::uint64_t pedido)> iniciar_vigia;
};

// A close request of the main window, already held back: numbers it, counts it as received at
// once when the page listens, announces it and starts its watchdog (also after a failed
// announcement). Gives the request's number.
std::uint64_t tratar_pedido_fecho(EstadoPedidoFecho& estado, const AcoesPedidoFecho& acoes);

// The watchdog of request n acts only while n is still the latest request, nobody confirmed it
// and the window is not already being destroyed.
bool vigia_deve_agir(const EstadoPedidoFecho& estado, std::uint64_t pedido);

// Body of the watchdog thread: waits `espera` (TEMPO_VIGIA_FECHO outside tests), then destroys
// the window when it still should. Gives whether it acted.
bool vigiar_pedido_fecho(OperacoesJanela& janela, EstadoPedidoFecho& estado, std::uint64_t pedido,
                         const std::function<void(std::chrono::nanoseconds)>& dormir,
                         std::chrono::nanoseconds espera = TEMPO_VIGIA_FECHO);

// Starts the watchdog of request n on a short-lived thread of its own.
void iniciar_vigia_pedido_fecho(std::shared_ptr<OperacoesJanela> janela,
                                std::shared_ptr<EstadoPedidoFecho> estado, std::uint64_t pedido);

// Commands of the handshake. A registration of a page being left is ignored (answered null).
Resultado<void> fechar_janela(OperacoesJanela& chamadora, EstadoPedidoFecho& estado);
Resultado<void> registar_escuta_pedido_fecho(EstadoPedidoFecho& estado, bool ativo);
Resultado<void> confirmar_rececao_pedido_fecho(EstadoPedidoFecho& estado, std::uint64_t pedido);

}  // namespace zavel::shell
