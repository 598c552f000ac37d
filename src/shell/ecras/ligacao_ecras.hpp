#pragma once

// Setup of the screens, the navigation policy and the close handshake on the two windows:
// the hooks given at build, and those installed on the main window once it exists.

#include <memory>

#include "platform/webview/aplicacao.hpp"
#include "shell/base/estados.hpp"
#include "shell/ecras/apresentacao.hpp"
#include "shell/navegacao_fecho/acompanhamento_navegacao.hpp"

namespace zavel::shell {

// What the hooks of both windows hold: setup's states, the screens' context over the two
// windows and the main window's navigation tracking.
struct LigacaoEcras {
  std::shared_ptr<DominioAutorizado> dominio;
  std::shared_ptr<EstadoPedidoFecho> fecho;
  std::shared_ptr<ContextoEcras> contexto;
  std::shared_ptr<AcompanhamentoNavegacao> acompanhamento;
};

// Before the windows are built: sets the hooks given at build into their options.
LigacaoEcras ligar_ecras(const webview::Aplicacao& app, const EstadosPartilhados& estados,
                         webview::OpcoesJanela& carregamento, webview::OpcoesJanela& principal);

// After the window "main" is built.
Resultado<void> instalar_ganchos_principal(const webview::Aplicacao& app,
                                           const LigacaoEcras& ligacao);

}  // namespace zavel::shell
