#pragma once

// SCRIPT_WRAPPER as compiled from script_wrapper.js, with the context-menu placeholder still
// in it (start-up replaces it before installing the script).

#include <string_view>

namespace zavel::shell {

inline constexpr std::string_view MARCADOR_MENU_CONTEXTO = "__BLOQUEAR_MENU_CONTEXTO__";

extern const std::string_view SCRIPT_WRAPPER;

}  // namespace zavel::shell
