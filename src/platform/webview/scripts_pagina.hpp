#pragma once

// The framework's page scripts, kept as script files in platform/webview/scripts and checked by
// node (tests/web): the page API object (main world), the relay of the isolated world that
// alone can reach the native command channel, and the facility scripts (alert, confirm and
// links opened elsewhere) whose calls the permission check refuses.

#include <string>
#include <string_view>

namespace zavel::webview {

// The isolated script world of the relay and the native message handler's name.
inline constexpr char MUNDO_RELE[] = "zavel-rele";
inline constexpr char CANAL_NATIVO[] = "zavel";

// window.__ZAVEL__ = { invoke(comando, argumentos) -> Promise, event: { listen, unlisten } }
std::string script_api_pagina();
std::string script_rele();
std::string script_facilidades();

// The relay's call that hands one event to the page (evaluated in the relay's world).
std::string script_entregar_evento(std::string_view evento, std::string_view payload_json);
// The text the relay hands the page for an event: the event's name as JSON, a line break, the
// payload.
std::string detalhe_evento(std::string_view evento, std::string_view payload_json);

}  // namespace zavel::webview
