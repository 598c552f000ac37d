#pragma once

// wrapper.json: the start address saved by the address editor, read at start-up and written
// by alterar_url_destino.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::shell {

struct ConfiguracaoWrapper {
  std::string url_destino;
};

inline constexpr std::string_view NOME_CONFIGURACAO_WRAPPER = "wrapper.json";

// {"url_destino": "..."} (other keys skipped, the key once) or ["..."]; blanks around; the
// text must be UTF-8 and hold nothing after the value. Errors name the line and column.
Resultado<ConfiguracaoWrapper> ler_configuracao_wrapper(std::string_view texto);

// {"url_destino":"..."} with no blanks and no line break at the end.
std::string escrever_configuracao_wrapper(const ConfiguracaoWrapper& configuracao);

}  // namespace zavel::shell
