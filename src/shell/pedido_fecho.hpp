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
#include "shell/estados.hpp"
#include "shell/operacoes_janela.hpp"

namespace zavel::shell {

inline constexpr std::chrono::seconds TEMPO_VIGIA_FECHO{5};
inline constexpr std::string_view EVENTO_PEDIDO_FECHO = "mirot-pedido-fecho";

// An allowed navigation of the main window: the new page must register its listeners again.
void registar_navegacao_permitida(EstadoPedidoFecho& estado, std::atomic<bool>& navegacao_em_curso);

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
// the window when it still should.
void vigiar_pedido_fecho(OperacoesJanela& janela, EstadoPedidoFecho& estado, std::uint64_t pedido,
                         const std::function<void(std::chrono::nanoseconds)>& dormir,
                         std::chrono::nanoseconds espera = TEMPO_VIGIA_FECHO);

// Starts the watchdog of request n on a short-lived thread of its own.
void iniciar_vigia_pedido_fecho(std::shared_ptr<OperacoesJanela> janela,
                                std::shared_ptr<EstadoPedidoFecho> estado, std::uint64_t pedido);

// Commands of the handshake.
Resultado<void> fechar_janela(OperacoesJanela& chamadora, EstadoPedidoFecho& estado);
Resultado<void> registar_escuta_pedido_fecho(EstadoPedidoFecho& estado, bool ativo);
Resultado<void> confirmar_rececao_pedido_fecho(EstadoPedidoFecho& estado, std::uint64_t pedido);

}  // namespace zavel::shell
