/*
 * Produces the offline page and the JavaScript that main-window documents receive. The offline
 * page comes from embedded bytes, with its logo placeholder filled by a base64 data address.
 * script_monitor_ligacao embeds page text as a string literal and rewrites the document with it
 * when the connection drops, attaching the same retry code that script_repetir_ligacao runs on its
 * own. The version probe reports to the shell through its invoke function, and the load report
 * posts to a given address.
 */
#include "shell/scripts_pagina/scripts_ecras.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "comum/base64.hpp"
#include "comum/substituir_marcas.hpp"

namespace zavel::shell {

extern const std::span<const std::uint8_t> PAGINA_SEM_LIGACAO;
extern const std::span<const std::uint8_t> LOGOTIPO;

namespace {

constexpr std::string_view MARCA_LOGOTIPO = "__ZAVEL_LOGO_DATA_URL__";

// A view over the same bytes with no copy; it is valid only while the span's storage lives.
std::string_view como_texto(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A JavaScript string literal: JSON's escaping of quote, backslash and control characters.
std::string literal_js(const std::string& texto) {
  // Compact output with non-ASCII kept as UTF-8; invalid UTF-8 becomes U+FFFD instead of making
  // dump throw.
  return nlohmann::json(texto).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The "online" listener runs once, so a restored connection reloads a single time.
constexpr std::string_view REPETIR_LIGACAO =
    "  var botao = document.getElementById('mirot-retry');\n"
    "  if (botao) botao.addEventListener('click', function () { location.reload(); });\n"
    "  window.addEventListener('online', function () { location.reload(); }, { once: true });\n";

// The retry is attached after document.open, which removes the listeners that existed before
// it, so the button and "online" listeners belong to the new document.
std::string funcao_mostrar_sem_ligacao(const std::string& texto_pagina) {
  return "function mostrarSemLigacao() {\n"
         "  document.open();\n"
         "  document.write(" +
         literal_js(texto_pagina) +
         ");\n"
         "  document.close();\n" +
         std::string(REPETIR_LIGACAO) + "}\n";
}

}  // namespace

std::string gerar_script_ecra_sem_ligacao() {
  // The logo's bytes go into the page as a data address, so the offline page needs no network to
  // show it.
  const std::string endereco = "data:image/png;base64," + codificar_base64(como_texto(LOGOTIPO));
  const Marca logotipo[] = {{MARCA_LOGOTIPO, endereco}};
  return substituir_marcas(como_texto(PAGINA_SEM_LIGACAO), logotipo);
}

std::string script_repetir_ligacao() {
  return "(function () {\n" + std::string(REPETIR_LIGACAO) + "})();\n";
}

std::string script_monitor_ligacao(const std::string& texto_pagina) {
  // The offline listener removes itself first, so a second "offline" event does not write the page
  // again.
  return "(function () {\n" + funcao_mostrar_sem_ligacao(texto_pagina) +
         "function aoFicarSemLigacao() {\n"
         "  window.removeEventListener('offline', aoFicarSemLigacao);\n"
         "  mostrarSemLigacao();\n"
         "}\n"
         "window.addEventListener('offline', aoFicarSemLigacao);\n"
         "if (navigator.onLine === false) mostrarSemLigacao();\n"
         "})();\n";
}

std::string script_sonda_versao() {
  // Wrapping the invoke in a promise turns a throw, such as window.__ZAVEL__ being undefined, into
  // the logged rejection; a blank or missing content attribute is sent as null.
  return R"JS((function () {
  if (window.top !== window) return;
  var meta = document.querySelector('meta[name="velto-version"]');
  var conteudo = meta ? meta.getAttribute('content') : null;
  var versao = conteudo === null ? null : conteudo.trim();
  if (versao === '') versao = null;
  Promise.resolve()
    .then(function () { return window.__ZAVEL__.invoke('definir_versao_velto', { versao: versao }); })
    .catch(function (erro) {
      console.error('Não foi possível comunicar a versão do Velto ao Zavel:', erro);
    });
})();
)JS";
}

std::string script_relatorio_carregamento(const std::string& endereco) {
  // relatar runs once after DOMContentLoaded and again on each change inside either element; a
  // missing element reports null, and failed posts are swallowed.
  return "document.addEventListener('DOMContentLoaded', function () {\n"
         "  function texto(id) { var e = document.getElementById(id); return e ? e.textContent : "
         "null; }\n"
         "  function relatar() {\n"
         "    fetch(" +
         literal_js(endereco) +
         ", { method: 'POST', mode: 'no-cors', body: JSON.stringify({ relatorio: 'carregamento', "
         "zavel: texto('zavel-version'), velto: texto('velto-version') }) }).catch(function () "
         "{});\n"
         "  }\n"
         "  var observador = new MutationObserver(relatar);\n"
         "  ['zavel-version', 'velto-version'].forEach(function (id) {\n"
         "    var e = document.getElementById(id);\n"
         "    if (e) observador.observe(e, { childList: true, characterData: true, subtree: true "
         "});\n"
         "  });\n"
         "  setTimeout(relatar, 0);\n"
         "});\n";
}

}  // namespace zavel::shell
