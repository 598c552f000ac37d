#pragma once

// The context menu and spelling on the window framework: WebKit's spell checking and our
// web-process extension in the application's configuration, and the filter on the window
// "main".

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

// Before the application runs (the web processes start with the first page).
void configurar_ortografia(webview::ConfiguracaoAplicacao& configuracao);

// Main thread, once the window "main" is built. A failure is one line on standard error.
void registar_filtro_menu_contexto(const webview::Aplicacao& app);

}  // namespace zavel::shell
