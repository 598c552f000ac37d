#pragma once

// The command with which the address editor changes the start address: validated, saved in
// wrapper.json, made the authorised domain and loaded in the main window, in that order.

#include <nlohmann/json.hpp>
#include <string>

#include "comum/resultado.hpp"
#include "platform/webview/aplicacao.hpp"
#include "shell/estados.hpp"

namespace zavel::shell {

Resultado<nlohmann::json> alterar_url_destino(const webview::Aplicacao& app,
                                              DominioAutorizado& dominio, const std::string& url);

// The folder of wrapper.json: the user's configuration folder joined with the identifier.
Resultado<std::string> pasta_configuracao_programa();

}  // namespace zavel::shell
