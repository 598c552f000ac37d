#pragma once

// The print command on the window framework: the body runs on a worker and the print itself
// on the main thread, in the calling window's view.

#include <string>

#include "platform/webview/aplicacao.hpp"
#include "shell/impressao/imprimir_pdf.hpp"

namespace zavel::shell {

// Starts each print in the view of the window `rotulo`. A job that never runs (the window or
// the loop gone) lets go of the answer slot, which the body reports.
IniciarImpressao iniciar_impressao_na_janela(webview::Aplicacao app, std::string rotulo);

}  // namespace zavel::shell
