#pragma once

// The program's command handler: picks the command by name and answers through the request.

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

// True when the name is one of the program's commands (it has answered or will answer).
bool despachar_comando(const webview::Aplicacao& app, webview::PedidoComando& pedido);

}  // namespace zavel::shell
