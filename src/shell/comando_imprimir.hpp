#pragma once

// The print command on the window framework: the body runs on a worker and the print itself
// on the main thread, in the calling window's view.

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

// Answers the request later, once the print has ended or failed.
void executar_imprimir_para_pdf(const webview::Aplicacao& app, webview::PedidoComando& pedido);

}  // namespace zavel::shell
