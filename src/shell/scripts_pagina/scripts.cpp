#include "shell/scripts_pagina/scripts.hpp"

#include <nlohmann/json.hpp>

#include "shell/scripts_pagina/script_wrapper.hpp"

namespace zavel::shell {

std::string script_versao(std::string_view versao) {
  return "if (window.top === window) window.__ZAVEL_VERSION__ = " +
         nlohmann::json(std::string(versao)).dump() + ";";
}

std::string script_wrapper() {
  std::string texto(SCRIPT_WRAPPER);
  for (auto p = texto.find(MARCADOR_MENU_CONTEXTO); p != std::string::npos;
       p = texto.find(MARCADOR_MENU_CONTEXTO)) {
    texto.replace(p, MARCADOR_MENU_CONTEXTO.size(), "");
  }
  return texto;
}

}  // namespace zavel::shell
