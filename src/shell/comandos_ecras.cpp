/*
 * Answers the four loading-screen and close-handshake commands itself. despachar_comando_ecras
 * checks the command name against a fixed list, and executar reads the single argument each
 * command needs and calls its function with the application's shared state. em_json then turns the
 * outcome into the reply: null on success, or the error's value. A request whose name is not in
 * the list is left unanswered, and the function returns false so another dispatcher can take it.
 */
#include "shell/comandos_ecras.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "json/argumentos.hpp"
#include "shell/apresentacao.hpp"
#include "shell/estados.hpp"
#include "shell/janela_webview.hpp"
#include "shell/pedido_fecho.hpp"

namespace zavel::shell {

namespace {

// null for success, else the command's message.
Resultado<webview::Json> em_json(const Resultado<void>& resultado) {
  if (!resultado) return resultado.erro_como_valor();
  return webview::Json(nullptr);
}

// Runs `corpo` only when the argument was read. Otherwise it passes the read error on unchanged,
// so a missing or mistyped argument is answered with its own message and the command's function
// never runs.
template <class T, class F>
Resultado<void> com_argumento(const Resultado<T>& argumento, F&& corpo) {
  if (!argumento) return argumento.erro_como_valor();
  return corpo(*argumento);
}

Resultado<void> executar(const webview::Aplicacao& app, const webview::PedidoComando& pedido) {
  const auto& nome = pedido.comando;
  if (nome == "definir_versao_velto") {
    return com_argumento(
        json::ler_argumento_opcional<std::string>(pedido.argumentos, nome, "versao"),
        [&](const std::optional<std::string>& versao) {
          return definir_versao_velto(*app.estado<ContextoEcras>(), versao);
        });
  }
  // The three remaining commands all work on the close-handshake state. definir_versao_velto has
  // already returned above with the screens' context instead.
  auto estado = app.estado<EstadoPedidoFecho>();
  if (nome == "fechar_janela") {
    // Acts on the window that sent the request, found by the label the request carries.
    JanelaWebview chamadora(webview::Janela(app.interno(), pedido.janela));
    return fechar_janela(chamadora, *estado);
  }
  if (nome == "registar_escuta_pedido_fecho") {
    return com_argumento(json::ler_argumento<bool>(pedido.argumentos, nome, "ativo"),
                         [&](bool ativo) { return registar_escuta_pedido_fecho(*estado, ativo); });
  }
  // Only confirmar_rececao_pedido_fecho gets here, because despachar_comando_ecras lets through
  // just the four listed names. Its "pedido" argument is read as an unsigned 64-bit number.
  return com_argumento(json::ler_argumento<std::uint64_t>(pedido.argumentos, nome, "pedido"),
                       [&](std::uint64_t n) { return confirmar_rececao_pedido_fecho(*estado, n); });
}

}  // namespace

bool despachar_comando_ecras(const webview::Aplicacao& app, webview::PedidoComando& pedido) {
  static constexpr std::string_view COMANDOS[] = {"definir_versao_velto", "fechar_janela",
                                                  "registar_escuta_pedido_fecho",
                                                  "confirmar_rececao_pedido_fecho"};
  if (std::find(std::begin(COMANDOS), std::end(COMANDOS), pedido.comando) == std::end(COMANDOS)) {
    return false;
  }
  // Each listed command is answered exactly once, here, whether it succeeded or failed.
  pedido.responder(em_json(executar(app, pedido)));
  return true;
}

}  // namespace zavel::shell
