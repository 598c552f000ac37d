#pragma once

// The bodies of the loading screen's and the close handshake's commands, set into the
// dispatcher's table: definir_versao_velto, fechar_janela, registar_escuta_pedido_fecho and
// confirmar_rececao_pedido_fecho.

#include "platform/webview/aplicacao.hpp"
#include "shell/comandos/despachar_comando.hpp"

namespace zavel::shell {

void ligar_comandos_ecras(const webview::Aplicacao& app, ComandosJanela& comandos);

}  // namespace zavel::shell
