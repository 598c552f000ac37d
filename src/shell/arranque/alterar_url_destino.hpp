#pragma once

// The command with which the address editor changes the start address: validated, saved in
// wrapper.json, made the authorised domain and loaded in the main window, in that order.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "comum/resultado.hpp"
#include "platform/webview/aplicacao.hpp"
#include "shell/base/estados.hpp"

namespace zavel::shell {

Resultado<nlohmann::json> alterar_url_destino(const webview::Aplicacao& app,
                                              DominioAutorizado& dominio, const std::string& url);

// Creates `pasta` and writes wrapper.json in it holding `url`, through a temporary moved over
// the old file: on failure the old file is whole ("Não foi possível criar a pasta de
// configuração: …" or "Não foi possível guardar o URL de destino: …").
Resultado<void> guardar_url_destino(const std::filesystem::path& pasta, const std::string& url);

// The folder of wrapper.json: the user's configuration folder joined with the identifier.
Resultado<std::string> pasta_configuracao_programa();

}  // namespace zavel::shell
