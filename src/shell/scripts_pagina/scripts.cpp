/*
 * Builds the version script and the main window's script, emptying the context-menu placeholder
 * through substituir_marcas.
 */
#include "shell/scripts_pagina/scripts.hpp"

#include <nlohmann/json.hpp>

#include "comum/substituir_marcas.hpp"
#include "shell/scripts_pagina/script_wrapper.hpp"

namespace zavel::shell {

std::string script_versao(std::string_view versao) {
  // JSON's dump quotes and escapes the version, so it always forms a JavaScript string literal.
  return "if (window.top === window) window.__ZAVEL_VERSION__ = " +
         nlohmann::json(std::string(versao)).dump() + ";";
}

std::string script_wrapper() {
  const Marca sem_bloqueio[] = {{MARCADOR_MENU_CONTEXTO, ""}};
  return substituir_marcas(SCRIPT_WRAPPER, sem_bloqueio);
}

}  // namespace zavel::shell
