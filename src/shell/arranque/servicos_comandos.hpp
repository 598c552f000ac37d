#pragma once

// The command dispatcher's services taken from the window framework: its worker pool, dialogs,
// opener and event emission, and the bodies of the commands that live with the windows.

#include <memory>

#include "platform/webview/aplicacao.hpp"
#include "shell/comandos/despachar_comando.hpp"
#include "shell/ecras/apresentacao.hpp"

namespace zavel::shell {

// The commands whose bodies belong to the windows, the close handshake, the start address and
// printing: one table, filled here as those bodies exist; the others answer that they are not
// available.
ComandosJanela comandos_janela_programa(const webview::Aplicacao& app,
                                        std::shared_ptr<ContextoEcras> ecras);

// Made by setup and handed to the command handler, which dispatches every request with them.
std::shared_ptr<const ServicosComandos> criar_servicos_comandos(
    const webview::Aplicacao& app, std::shared_ptr<ContextoEcras> ecras);

}  // namespace zavel::shell
