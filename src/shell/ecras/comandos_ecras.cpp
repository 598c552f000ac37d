/*
 * Fills the four window command slots of ComandosJanela with lambdas. The version body keeps the
 * screens' context alive through its captured shared_ptr. The close-handshake bodies capture the
 * application by value and look up EstadoPedidoFecho on each call, and fechar_janela acts on the
 * window named by the label it is given.
 */
#include "shell/ecras/comandos_ecras.hpp"

#include "shell/base/estados.hpp"
#include "shell/base/janela_webview.hpp"
#include "shell/ecras/apresentacao.hpp"
#include "shell/navegacao_fecho/pedido_fecho.hpp"

namespace zavel::shell {

void ligar_comandos_ecras(const webview::Aplicacao& app, std::shared_ptr<ContextoEcras> contexto,
                          ComandosJanela& comandos) {
  comandos.definir_versao_velto = [contexto](const std::optional<std::string>& versao) {
    return definir_versao_velto(*contexto, versao);
  };
  comandos.fechar_janela = [app](const std::string& janela) {
    JanelaWebview chamadora(webview::Janela(app.interno(), janela));
    return fechar_janela(chamadora, *app.estado<EstadoPedidoFecho>());
  };
  comandos.registar_escuta_pedido_fecho = [app](bool ativo) {
    return registar_escuta_pedido_fecho(*app.estado<EstadoPedidoFecho>(), ativo);
  };
  comandos.confirmar_rececao_pedido_fecho = [app](std::uint64_t pedido) {
    return confirmar_rececao_pedido_fecho(*app.estado<EstadoPedidoFecho>(), pedido);
  };
}

}  // namespace zavel::shell
