#pragma once

// The command table: every command the pages may call, with how it runs and its body. The
// permission set is made from it; the bodies read their arguments with the command channel's
// texts and call the functions of their rooms (files, PDF, exports, screens, close, print).

#include <array>
#include <string_view>

#include "shell/comandos/despachar_comando.hpp"

namespace zavel::shell {

// The argument that carries a file's contents in Base64 (gravar_ficheiro_binario,
// abrir_temporario, analisar_pdf, converter_para_pdfa): the window framework may deliver it
// already decoded, as bytes.
inline constexpr char ARGUMENTO_CONTEUDO[] = "base64";

// The names of the commands whose bodies are the windows' (ComandosJanela), written here once
// for their entries in the table and for the bodies that answer when none is set.
inline constexpr std::string_view COMANDO_FECHAR_JANELA = "fechar_janela";
inline constexpr std::string_view COMANDO_REGISTAR_ESCUTA_PEDIDO_FECHO =
    "registar_escuta_pedido_fecho";
inline constexpr std::string_view COMANDO_CONFIRMAR_RECECAO_PEDIDO_FECHO =
    "confirmar_rececao_pedido_fecho";
inline constexpr std::string_view COMANDO_IMPRIMIR_PARA_PDF = "imprimir_para_pdf";
inline constexpr std::string_view COMANDO_ALTERAR_URL_DESTINO = "alterar_url_destino";
inline constexpr std::string_view COMANDO_DEFINIR_VERSAO_VELTO = "definir_versao_velto";

// `sincrona`: file work on the serial queue; `janela`: a body of the windows, run at once on
// the thread that delivered the request (the main thread), its answer queued behind the
// synchronous commands before it; `consulta`: a short body that does no file work (an export's
// status or cancel), run and answered at once on the thread that delivered the request, never
// behind another command's file work; `tarefa`: on the worker pool.
enum class Execucao { sincrona, janela, consulta, tarefa };

struct EntradaComando {
  std::string_view nome;
  Execucao execucao;
  RespostaComando (*executar)(const PedidoComando& pedido, const ServicosComandos& servicos);
};

// The 22 commands, in the order of the command table.
const std::array<EntradaComando, 22>& tabela_comandos();

}  // namespace zavel::shell
