/*
 * Builds the page scripts and the small snippets the shell evaluates in the page. Each embedded
 * script's bytes are read as text, and their @NAME@ marks are replaced with the channel and
 * command names. Event delivery text is built by escaping the event name and payload as JSON
 * string literals.
 */
#include "platform/webview/scripts_pagina.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "comum/substituir_marcas.hpp"
#include "platform/webview/comandos.hpp"

namespace zavel::webview {

// The scripts of platform/webview/scripts, compiled in.
extern const std::span<const std::uint8_t> SCRIPT_API_PAGINA;
extern const std::span<const std::uint8_t> SCRIPT_RELE;
extern const std::span<const std::uint8_t> SCRIPT_FACILIDADES;

namespace {

// Uses nlohmann::json's dump with ensure_ascii, so quotes, backslashes and non-ASCII characters
// come out escaped; the text must be valid UTF-8, because the default error handler throws
// otherwise.
std::string literal(std::string_view texto) {
  // ASCII only: safe inside any script, whatever the characters of the text.
  return nlohmann::json(std::string(texto)).dump(-1, ' ', true);
}

// The script with the framework's names put in place of their @NAME@ marks.
std::string preencher(std::span<const std::uint8_t> script) {
  const Marca nomes[] = {{"@CANAL_NATIVO@", CANAL_NATIVO},
                         {"@COMANDO_ESCUTAR@", COMANDO_ESCUTAR},
                         {"@COMANDO_MENSAGEM@", COMANDO_MENSAGEM},
                         {"@COMANDO_CONFIRMAR@", COMANDO_CONFIRMAR},
                         {"@COMANDO_ABRIR_ENDERECO@", COMANDO_ABRIR_ENDERECO}};
  return substituir_marcas({reinterpret_cast<const char*>(script.data()), script.size()}, nomes);
}

}  // namespace

std::string script_api_pagina() {
  return preencher(SCRIPT_API_PAGINA);
}

std::string script_rele() {
  return preencher(SCRIPT_RELE);
}

std::string script_facilidades() {
  return preencher(SCRIPT_FACILIDADES);
}

// The payload goes in as a string literal, not as a parsed value: event x with payload {"a":1}
// gives __zavel_entregar_evento("x", "{\"a\":1}"). The && guard makes the call do nothing when the
// relay's function is not defined.
std::string script_entregar_evento(std::string_view evento, std::string_view payload_json) {
  return "globalThis.__zavel_entregar_evento && globalThis.__zavel_entregar_evento(" +
         literal(evento) + ", " + literal(payload_json) + ");";
}

// Unlike literal, invalid UTF-8 in the name is replaced instead of thrown on, and non-ASCII stays
// as is. The name's JSON form cannot hold a raw line break, so the first break always separates it
// from the payload.
std::string detalhe_evento(std::string_view evento, std::string_view payload_json) {
  return nlohmann::json(std::string(evento))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         '\n' + std::string(payload_json);
}

}  // namespace zavel::webview
