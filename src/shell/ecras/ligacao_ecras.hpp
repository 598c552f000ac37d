#pragma once

// Setup of the screens, the navigation policy and the close handshake on the two windows:
// the hooks given at build, and those installed on the main window once it exists.

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

// Before the windows are built. Needs the shared states DominioAutorizado, EstadoPedidoFecho,
// EstadoArranque and FlagsArranque registered; registers the screens' context.
void ligar_ecras(const webview::Aplicacao& app, webview::OpcoesJanela& carregamento,
                 webview::OpcoesJanela& principal);

// After the window "main" is built.
Resultado<void> instalar_ganchos_principal(const webview::Aplicacao& app);

}  // namespace zavel::shell
