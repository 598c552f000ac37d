#pragma once

// The commands of the loading screen and the close handshake: definir_versao_velto,
// fechar_janela, registar_escuta_pedido_fecho and confirmar_rececao_pedido_fecho.

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

// True when the request is one of these commands (it has been answered).
bool despachar_comando_ecras(const webview::Aplicacao& app, webview::PedidoComando& pedido);

}  // namespace zavel::shell
