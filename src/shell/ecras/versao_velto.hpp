#pragma once

// The hosted application's version as its page reports it, and the script that shows it on the
// loading page.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::shell {

inline constexpr std::size_t TAMANHO_MAXIMO_VERSAO_VELTO = 64;

inline constexpr std::string_view TEXTO_VERSAO_INVALIDA =
    "A versão comunicada pelo Velto é inválida";
inline constexpr std::string_view TEXTO_VERSAO_NAO_COMUNICADA = "Não comunicada";

// The reported text without surrounding white space: 1 to 64 bytes with no control character
// (C0, DEL, C1); none stays none.
Resultado<std::optional<std::string>> validar_versao_velto(
    const std::optional<std::string>& versao);

// "window.definirVersaoVelto(<JSON string>);" with the version, or "Não comunicada" for none.
std::string script_versao_ecra_carregamento(const std::optional<std::string>& versao);

}  // namespace zavel::shell
