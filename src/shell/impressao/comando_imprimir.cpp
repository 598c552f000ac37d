/*
 * Builds the print starter: at each print it looks the window up by label and hands the request to
 * a job run against that window's native view.
 */
#include "shell/impressao/comando_imprimir.hpp"

#include <utility>

#include "platform/webview/nativo.hpp"
#include "shell/impressao/impressao_webkit.hpp"

namespace zavel::shell {

IniciarImpressao iniciar_impressao_na_janela(webview::Aplicacao app, std::string rotulo) {
  return [app = std::move(app), rotulo = std::move(rotulo)](PedidoImpressao pedido) {
    const auto janela = app.janela(rotulo);
    // Looked up per print, so a closed window yields an error rather than a stale handle.
    if (!janela) return Resultado<void>(falha("a janela " + rotulo + " não existe"));
    return janela->executar_nativo(
        [pedido = std::move(pedido)](const webview::VistaNativa& nativa) mutable {
          imprimir_webview_para_pdf(nativa.vista, std::move(pedido));
        });
  };
}

}  // namespace zavel::shell
