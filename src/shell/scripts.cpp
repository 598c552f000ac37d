/*
 * Builds page scripts as text: the version assignment and the main window's wrapper. Every
 * context-menu placeholder is removed, so the contextmenu listener only stops the event's
 * propagation.
 */
#include "shell/scripts.hpp"

#include <nlohmann/json.hpp>

namespace zavel::shell {
namespace {

// The bridge object and the page guards are added here as they are built.
constexpr std::string_view SCRIPT_WRAPPER = R"JS((() => {
  if (window.__MIROT_WRAPPER_INIT__ !== true) {
    window.__MIROT_WRAPPER_INIT__ = true;
    document.addEventListener('contextmenu', (e) => {
      __BLOQUEAR_MENU_CONTEXTO__
      e.stopImmediatePropagation();
    }, true);
  }
})();)JS";

constexpr std::string_view MARCADOR_MENU = "__BLOQUEAR_MENU_CONTEXTO__";

}  // namespace

std::string script_versao(std::string_view versao) {
  // The JSON dump is a quoted, escaped string literal, so any version text stays a JavaScript
  // string.
  return "if (window.top === window) window.__ZAVEL_VERSION__ = " +
         nlohmann::json(std::string(versao)).dump() + ";";
}

std::string script_wrapper() {
  std::string texto(SCRIPT_WRAPPER);
  // Each search starts again from the beginning; because the replacement is empty, the loop still
  // ends.
  for (auto p = texto.find(MARCADOR_MENU); p != std::string::npos; p = texto.find(MARCADOR_MENU)) {
    texto.replace(p, MARCADOR_MENU.size(), "");
  }
  return texto;
}

}  // namespace zavel::shell
