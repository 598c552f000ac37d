#pragma once

// The program's single command handler: selects one of the 22 commands of the command table
// (tabela_comandos.hpp) by name, runs it where its entry says, and answers the page's promise
// exactly once.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comum/resultado.hpp"
#include "json/textos.hpp"
#include "pdf_export/tarefas_exportacao.hpp"
#include "platform/webview/comandos.hpp"
#include "shell/comandos/abrir_temporario.hpp"
#include "shell/comandos/seletores.hpp"

namespace zavel::shell {

// Success: one JSON value (null for commands without a result), or bytes (a file's contents,
// which the page receives as their Base64 text); failure: one message text, the rejection
// value of the page's promise. Made from any of them as the bodies return them.
struct RespostaComando : Resultado<webview::Resposta> {
  RespostaComando(Resultado<webview::Resposta> resposta)
      : Resultado<webview::Resposta>(std::move(resposta)) {}
  RespostaComando(Resultado<nlohmann::ordered_json> resposta);
  RespostaComando(nlohmann::ordered_json valor)
      : Resultado<webview::Resposta>(webview::Resposta(std::move(valor))) {}
  RespostaComando(webview::RespostaBytes bytes)
      : Resultado<webview::Resposta>(webview::Resposta(std::move(bytes))) {}
  RespostaComando(Erro erro) : Resultado<webview::Resposta>(std::move(erro)) {}
};

// The request as the command channel delivers it: name, argument object, calling window's
// label, the page's origin, and the responder that answers once, from any thread.
using PedidoComando = webview::PedidoComando;

// Commands whose bodies live with the windows, the close handshake, the start address and
// printing. Each is called after its arguments were read; `imprimir_para_pdf` runs on a
// worker, the others on the thread that delivered the request.
struct ComandosJanela {
  std::function<Resultado<void>(const std::string& janela)> fechar_janela;
  std::function<Resultado<void>(bool ativo)> registar_escuta_pedido_fecho;
  std::function<Resultado<void>(std::uint64_t pedido)> confirmar_rececao_pedido_fecho;
  std::function<Resultado<void>(const std::string& url)> alterar_url_destino;
  std::function<Resultado<void>(const std::optional<std::string>& versao)> definir_versao_velto;
  // `opcoes`: the value under "opcoes", or null when absent or null.
  std::function<Resultado<void>(const std::string& caminho, const json::Json* opcoes)>
      imprimir_para_pdf;
};

// Every body answering "Comando {nome} indisponível nesta versão do zavel": the starting
// point that the program's set-up fills in.
ComandosJanela comandos_janela_indisponiveis();

// What the commands need of the program around them.
struct ServicosComandos {
  // Starts the work on the worker pool and returns without waiting.
  std::function<Resultado<void>(std::function<void()>)> executar_tarefa;
  // Queues a synchronous command on the one thread that runs them in the order they came,
  // away from the main loop; empty: they run at once on the thread that delivered them.
  std::function<Resultado<void>(std::function<void()>)> executar_em_serie;
  SeletoresNativos seletores;
  AbridorSistema abrir_no_sistema;
  // The program's own folder under the user's runtime folder; abrir_temporario's copies go
  // below it.
  std::filesystem::path pasta_temporaria;
  pdf_export::AppExportacao exportacao;
  ComandosJanela janela = comandos_janela_indisponiveis();
};

// One of the 22 names, byte for byte.
bool comando_do_programa(std::string_view nome);

// True for the 22 names (byte for byte) once the command has answered or been queued (sync)
// or its task has started; false for any other name, with nothing answered and the request
// left whole.
bool despachar_comando(PedidoComando& pedido,
                       const std::shared_ptr<const ServicosComandos>& servicos);
inline bool despachar_comando(PedidoComando&& pedido,
                              const std::shared_ptr<const ServicosComandos>& servicos) {
  return despachar_comando(pedido, servicos);
}

}  // namespace zavel::shell
