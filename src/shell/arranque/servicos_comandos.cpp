/*
 * Builds the services the command dispatcher uses. Each is a lambda holding its own copy of the
 * application handle and forwarding to the window framework. The window commands start from a
 * table in which every entry answers unavailable, and five entries are replaced here. The
 * close-handshake and start-address bodies fetch their shared state from the application by type
 * on each call, so that state must be registered before they run.
 */
#include "shell/arranque/servicos_comandos.hpp"

#include <utility>

#include "pdf_export/exportar_manifesto.hpp"
#include "platform/pastas_sistema.hpp"
#include "shell/arranque/alterar_url_destino.hpp"
#include "shell/arranque/emissor_eventos.hpp"
#include "shell/base/estados.hpp"
#include "shell/base/janela_webview.hpp"
#include "shell/ecras/apresentacao.hpp"
#include "shell/impressao/comando_imprimir.hpp"
#include "shell/navegacao_fecho/pedido_fecho.hpp"

namespace zavel::shell {

ComandosJanela comandos_janela_programa(const webview::Aplicacao& app,
                                        std::shared_ptr<ContextoEcras> ecras) {
  ComandosJanela c = comandos_janela_indisponiveis();
  c.definir_versao_velto = [ecras](const std::optional<std::string>& versao) {
    return definir_versao_velto(*ecras, versao);
  };
  // The close handshake's bodies look up its shared state.
  c.fechar_janela = [app](const std::string& janela) {
    // The close is carried out for the calling window, named by the request, not for main.
    JanelaWebview chamadora(webview::Janela(app.interno(), janela));
    return fechar_janela(chamadora, *app.estado<EstadoPedidoFecho>());
  };
  c.registar_escuta_pedido_fecho = [app](bool ativo) {
    return registar_escuta_pedido_fecho(*app.estado<EstadoPedidoFecho>(), ativo);
  };
  c.confirmar_rececao_pedido_fecho = [app](std::uint64_t pedido) {
    return confirmar_rececao_pedido_fecho(*app.estado<EstadoPedidoFecho>(), pedido);
  };
  // Only the window main may call commands, so its view is the one printed.
  c.imprimir_para_pdf = [iniciar = iniciar_impressao_na_janela(app, "main")](
                            const std::string& caminho,
                            const json::Json* opcoes) -> Resultado<void> {
    // Rebuilds the JSON arguments that the printing command parses, so the same validation
    // applies; the command's successful value is dropped.
    json::Json argumentos = {{"caminho", caminho}};
    if (opcoes != nullptr) argumentos["opcoes"] = *opcoes;
    auto r = comando_imprimir_para_pdf(argumentos, iniciar);
    if (!r) return r.erro_como_valor();
    return {};
  };
  c.alterar_url_destino = [app](const std::string& url) -> Resultado<void> {
    auto r = alterar_url_destino(app, *app.estado<DominioAutorizado>(), url);
    if (!r) return r.erro_como_valor();
    return {};
  };
  return c;
}

std::shared_ptr<const ServicosComandos> criar_servicos_comandos(
    const webview::Aplicacao& app, std::shared_ptr<ContextoEcras> ecras) {
  auto s = std::make_shared<ServicosComandos>();
  s->executar_tarefa = [app](std::function<void()> tarefa) {
    return app.executar_tarefa(std::move(tarefa));
  };
  s->executar_em_serie = [app](std::function<void()> tarefa) {
    return app.executar_em_serie(std::move(tarefa));
  };
  // The dialog gets one filter with a single pattern.
  s->seletores.ficheiro = [app](const FiltroFicheiros& filtro) {
    return app.escolher_ficheiro(
        {webview::Aplicacao::FiltroFicheiros{filtro.nome, {filtro.padrao}}});
  };
  s->seletores.pasta = [app] { return app.escolher_pasta(); };
  s->abrir_no_sistema = [app](const std::string& alvo) { return app.abrir(alvo); };
  // A subfolder of the per-user runtime folder, named after the application's identifier.
  s->pasta_temporaria = platform::pasta_execucao_utilizador() / app.configuracao().identificador;
  s->exportacao = {std::make_shared<EmissorJanelas>(app), pdf_export::exportar_manifesto};
  // The screens' context is shared with the version command, which holds it for as long as the
  // table lives.
  s->janela = comandos_janela_programa(app, std::move(ecras));
  return s;
}

}  // namespace zavel::shell
