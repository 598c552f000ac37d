#pragma once

// The bodies of the loading screen's and the close handshake's commands, set into the
// dispatcher's table: definir_versao_velto, fechar_janela, registar_escuta_pedido_fecho and
// confirmar_rececao_pedido_fecho.

#include <memory>

#include "platform/webview/aplicacao.hpp"
#include "shell/comandos/despachar_comando.hpp"
#include "shell/ecras/apresentacao.hpp"

namespace zavel::shell {

// The close handshake's bodies look up its shared state; the version's is given the screens'
// context.
void ligar_comandos_ecras(const webview::Aplicacao& app, std::shared_ptr<ContextoEcras> contexto,
                          ComandosJanela& comandos);

}  // namespace zavel::shell
