#pragma once

// Start-up: the runtime check, the framework with its configuration and command handler, and
// the one-time setup that settles the start address, registers the shared states and builds
// the two hidden windows.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "comum/resultado.hpp"
#include "platform/webview/aplicacao.hpp"
#include "shell/base/endereco.hpp"
#include "shell/comandos/despachar_comando.hpp"

namespace zavel::shell {

// The process entry; returns the exit code.
int executar_aplicacao();

// Ok, or the text for mostrar_erro_webkit: WebKit's helper programs must be installed.
Resultado<void> verificar_webkit();
void mostrar_erro_webkit(const std::string& mensagem);

// The start address: `wrapper.json` in `pasta` when it exists, else the environment's
// PELUN_START_URL (`ambiente`, when set and UTF-8), else the built-in address. The
// environment's (or built-in) address is validated even when the file wins.
Resultado<Endereco> resolver_endereco_inicial(const std::optional<std::string>& ambiente,
                                              const std::filesystem::path& pasta);

// Setup, once on the main thread before the loop: the shared states, the two windows with
// their hooks, and the services with which the command handler dispatches.
Resultado<std::shared_ptr<const ServicosComandos>> configurar_aplicacao(
    const webview::Aplicacao& app);

// The end of the run: every running export job is cancelled and waited for, at most
// ESPERA_EXPORTACOES_NO_FIM, so that each removes its temporaries before the process ends.
inline constexpr std::chrono::seconds ESPERA_EXPORTACOES_NO_FIM{10};
void terminar_exportacoes();

}  // namespace zavel::shell
