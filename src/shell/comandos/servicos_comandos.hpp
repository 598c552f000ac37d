#pragma once

// The command dispatcher's services taken from the window framework: its worker pool, dialogs,
// opener and event emission, and the bodies of the commands that live with the windows.

#include <memory>

#include "platform/webview/aplicacao.hpp"
#include "shell/comandos/despachar_comando.hpp"

namespace zavel::shell {

// The commands whose bodies belong to the windows, the close handshake, the start address and
// printing: one table, filled here as those bodies exist; the others answer that they are not
// available.
ComandosJanela comandos_janela_programa(const webview::Aplicacao& app);

// Registered as shared state by set-up; the handler looks it up for every request.
std::shared_ptr<ServicosComandos> criar_servicos_comandos(const webview::Aplicacao& app);

}  // namespace zavel::shell
