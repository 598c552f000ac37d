#include "shell/comandos/despachar_comando.hpp"

#include <utility>

#include "comum/fronteira.hpp"
#include "shell/comandos/tabela_comandos.hpp"

namespace zavel::shell {

RespostaComando::RespostaComando(Resultado<nlohmann::ordered_json> resposta)
    : Resultado<webview::Resposta>(
          resposta ? Resultado<webview::Resposta>(webview::Resposta(std::move(resposta).valor()))
                   : Resultado<webview::Resposta>(resposta.erro_como_valor())) {}

namespace {

// A body that throws (memory exhausted by a huge file, say) still answers the page once.
RespostaComando executar_protegido(const EntradaComando& entrada, const PedidoComando& pedido,
                                   const ServicosComandos& servicos) {
  return na_fronteira([&] { return entrada.executar(pedido, servicos); });
}

Resultado<void> indisponivel(std::string_view nome) {
  return falha("Comando " + std::string(nome) + " indisponível nesta versão do zavel");
}

}  // namespace

ComandosJanela comandos_janela_indisponiveis() {
  return ComandosJanela{
      .fechar_janela = [](const std::string&) { return indisponivel(COMANDO_FECHAR_JANELA); },
      .registar_escuta_pedido_fecho =
          [](bool) { return indisponivel(COMANDO_REGISTAR_ESCUTA_PEDIDO_FECHO); },
      .confirmar_rececao_pedido_fecho =
          [](std::uint64_t) { return indisponivel(COMANDO_CONFIRMAR_RECECAO_PEDIDO_FECHO); },
      .alterar_url_destino =
          [](const std::string&) { return indisponivel(COMANDO_ALTERAR_URL_DESTINO); },
      .definir_versao_velto =
          [](const std::optional<std::string>&) {
            return indisponivel(COMANDO_DEFINIR_VERSAO_VELTO);
          },
      .imprimir_para_pdf =
          [](const std::string&, const json::Json*) {
            return indisponivel(COMANDO_IMPRIMIR_PARA_PDF);
          },
  };
}

namespace {

const EntradaComando* procurar_comando(std::string_view nome) {
  for (const auto& e : tabela_comandos()) {
    if (e.nome == nome) return &e;
  }
  return nullptr;
}

}  // namespace

bool comando_do_programa(std::string_view nome) {
  return procurar_comando(nome) != nullptr;
}

bool despachar_comando(PedidoComando& pedido,
                       const std::shared_ptr<const ServicosComandos>& servicos) {
  const EntradaComando* entrada = procurar_comando(pedido.comando);
  if (entrada == nullptr) return false;
  if (entrada->execucao == Execucao::janela) {
    // The body runs now, in order with the window's own events; its answer waits for the
    // synchronous commands that came before it.
    auto resposta = executar_protegido(*entrada, pedido, *servicos);
    if (!servicos->executar_em_serie) {
      pedido.responder(std::move(resposta));
      return true;
    }
    auto partilhada = std::make_shared<RespostaComando>(std::move(resposta));
    auto responder = pedido.responder;
    auto posta =
        servicos->executar_em_serie([partilhada, responder] { responder(std::move(*partilhada)); });
    if (!posta) pedido.responder(std::move(*partilhada));
    return true;
  }
  // A query runs here; so does everything when the services give no queue for it.
  const auto* executar = entrada->execucao == Execucao::sincrona ? &servicos->executar_em_serie
                         : entrada->execucao == Execucao::tarefa ? &servicos->executar_tarefa
                                                                 : nullptr;
  if (executar == nullptr || !*executar) {
    pedido.responder(executar_protegido(*entrada, pedido, *servicos));
    return true;
  }
  // Shared between the work and this thread, which answers if the work cannot start.
  auto partilhado = std::make_shared<PedidoComando>(std::move(pedido));
  auto iniciada = (*executar)([entrada, partilhado, servicos] {
    partilhado->responder(executar_protegido(*entrada, *partilhado, *servicos));
  });
  if (!iniciada) partilhado->responder(iniciada.erro_como_valor());
  return true;
}

}  // namespace zavel::shell
