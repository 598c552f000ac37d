#pragma once

// The print job on the main thread: the window's web view renders its page into the
// temporary PDF through GTK's print-to-file printer, with no dialog.

#include <webkit2/webkit2.h>

#include "shell/impressao/imprimir_pdf.hpp"

namespace zavel::shell {

// Main thread only. Answers through the request's slot: at once on a failure to start, else
// when the print ends. Prints of one view run one after another, because the background
// setting belongs to the view and is put back when each print ends.
void imprimir_webview_para_pdf(WebKitWebView* vista, PedidoImpressao pedido);

}  // namespace zavel::shell
