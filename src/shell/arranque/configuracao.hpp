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

// Window "main" only, and only for the embedded pages, http://localhost:8080, https on any
// sub-domain of the preview domain, and https on the hosted application's host.
bool pagina_permitida(std::string_view janela, std::string_view origem);

// The pages allowed above may call every command of the command table.
webview::Permissoes permissoes_programa();

// Everything but the command handler, which start-up adds.
webview::ConfiguracaoAplicacao configuracao_embutida();

}  // namespace zavel::shell
