/*
 * Handles alterar_url_destino and imprimir_para_pdf, returning false for any other command so the
 * caller can route it elsewhere. The first reads its "url" argument and replies with the outcome
 * against the shared authorised domain. The second hands the whole request to
 * executar_imprimir_para_pdf; this function does not reply to it itself.
 */
#include "shell/despacho.hpp"

#include "json/argumentos.hpp"
#include "shell/alterar_url_destino.hpp"
#include "shell/comando_imprimir.hpp"
#include "shell/estados.hpp"
#include "shell/imprimir_pdf.hpp"

namespace zavel::shell {

bool despachar_comando(const webview::Aplicacao& app, webview::PedidoComando& pedido) {
  if (pedido.comando == "alterar_url_destino") {
    auto url = json::ler_argumento<std::string>(pedido.argumentos, pedido.comando, "url");
    // A bad or missing url is answered with the read error and still counts as handled.
    if (!url) {
      pedido.responder(url.erro_como_valor());
      return true;
    }
    auto dominio = app.estado<DominioAutorizado>();
    pedido.responder(alterar_url_destino(app, *dominio, *url));
    return true;
  }
  if (pedido.comando == kComandoImprimirParaPdf) {
    executar_imprimir_para_pdf(app, pedido);
    return true;
  }
  return false;
}

}  // namespace zavel::shell
