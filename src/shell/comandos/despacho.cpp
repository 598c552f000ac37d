#include "shell/comandos/despacho.hpp"

#include <utility>

#include "shell/comandos/servicos_comandos.hpp"

namespace zavel::shell {

bool despachar_comando(const webview::Aplicacao& app, webview::PedidoComando& pedido) {
  std::shared_ptr<const ServicosComandos> servicos = app.estado<ServicosComandos>();
  // The request is left whole for the framework's own answer when it is not ours.
  if (!servicos || !comando_do_programa(pedido.comando)) return false;
  PedidoComando proprio{
      std::move(pedido.comando), std::move(pedido.argumentos), std::move(pedido.janela),
      [responder = pedido.responder](RespostaComando resposta) { responder(std::move(resposta)); }};
  return despachar_comando(std::move(proprio), servicos);
}

}  // namespace zavel::shell
