#pragma once

// The program's built-in configuration: product, version, identifier, the start address
// built in, which pages may call commands, and where the embedded assets live.

#include <string>
#include <string_view>

#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

inline constexpr std::string_view PRODUTO = "zavel";
inline constexpr std::string_view VERSAO_APLICACAO = "1.0.3";
inline constexpr std::string_view IDENTIFICADOR_APLICACAO = "pt.zavel.desktop";
inline constexpr std::string_view URL_DESTINO_PREDEFINIDO = "https://espaco.velto.pt/";
// Preview builds of the hosted application live on sub-domains of this domain.
inline constexpr std::string_view DOMINIO_PREVISOES = "velto-previews.net";
inline constexpr std::string_view PREFIXO_RECURSOS = "/pt/zavel/web";

// The program's own permission set: every command the pages may call.
inline constexpr std::string_view COMANDOS_PROGRAMA[] = {"alterar_url_destino",
                                                         "registar_escuta_pedido_fecho",
                                                         "confirmar_rececao_pedido_fecho",
                                                         "fechar_janela",
                                                         "escolher_pasta",
                                                         "escolher_ficheiro",
                                                         "gravar_ficheiro_binario",
                                                         "criar_diretorio",
                                                         "abrir_temporario",
                                                         "ler_ficheiro_binario",
                                                         "verificar_existe",
                                                         "abrir_no_sistema",
                                                         "imprimir_para_pdf",
                                                         "exportar_pdf",
                                                         "analisar_pdf",
                                                         "converter_para_pdfa",
                                                         "estado_exportacao",
                                                         "cancelar_exportacao",
                                                         "exportar_lote",
                                                         "exportar_peca_escrita_pdfa",
                                                         "exportar_lote_processo_pdfa",
                                                         "definir_versao_velto"};

// Window "main" only, and only for the embedded pages, http://localhost:8080, https on any
// sub-domain of the preview domain, and https on the hosted application's host.
bool pagina_permitida(std::string_view janela, std::string_view origem);

webview::Permissoes permissoes_programa();

// Everything but the command handler, which start-up adds.
webview::ConfiguracaoAplicacao configuracao_embutida();

}  // namespace zavel::shell
