#pragma once

// The offline screen and the scripts that the main window's documents receive after each load:
// the connection monitor and the version probe.

#include <string>

namespace zavel::shell {

// The offline page with its logo as a data address (built each time it is needed).
std::string gerar_script_ecra_sem_ligacao();

// The offline page's retry: its button, and the return of the connection once, reload the page.
std::string script_repetir_ligacao();

// Shows the offline page on the window's first "offline" event, or at once when the browser
// already reports no connection.
std::string script_monitor_ligacao(const std::string& texto_pagina);

// Reads <meta name="velto-version"> in the top document and reports it with
// definir_versao_velto through the page's invoke function.
std::string script_sonda_versao();

// For end-to-end tests only: posts the loading page's two version texts to `endereco` at load
// and whenever they change.
std::string script_relatorio_carregamento(const std::string& endereco);

}  // namespace zavel::shell
