#include "shell/comando_imprimir.hpp"

#include <utility>

#include "shell/impressao_webkit.hpp"
#include "shell/imprimir_pdf.hpp"

namespace zavel::shell {
namespace {

// Posts the main-thread job to the calling window. A job that never runs (the window or the
// loop gone) lets go of the answer slot, which the body reports.
IniciarImpressao iniciar_na_janela(webview::Aplicacao app, std::string rotulo) {
  return [app = std::move(app), rotulo = std::move(rotulo)](PedidoImpressao pedido) {
    const auto janela = app.janela(rotulo);
    if (!janela) return Resultado<void>(falha("a janela " + rotulo + " não existe"));
    return janela->executar_nativo(
        [pedido = std::move(pedido)](WebKitWebView* vista, GtkWindow*) mutable {
          imprimir_webview_para_pdf(vista, std::move(pedido));
        });
  };
}

}  // namespace

void executar_imprimir_para_pdf(const webview::Aplicacao& app, webview::PedidoComando& pedido) {
  auto tarefa = [iniciar = iniciar_na_janela(app, pedido.janela), argumentos = pedido.argumentos,
                 responder = pedido.responder] {
    responder(comando_imprimir_para_pdf(argumentos, iniciar));
  };
  if (auto posta = app.executar_tarefa(std::move(tarefa)); !posta) {
    pedido.responder(posta.erro_como_valor());
  }
}

}  // namespace zavel::shell
