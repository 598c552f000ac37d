#pragma once

// What the entries added to the context menu do when chosen. Failures are one line on
// standard error; nothing reaches the page.

#include <string>
#include <string_view>

namespace zavel::shell {

// The page script that replaces the selected word by the suggestion, given as a JSON string
// so that quotes and backslashes are inserted literally.
std::string script_substituir_por_sugestao(std::string_view sugestao);

void adicionar_ao_dicionario(std::string_view palavra);

void abrir_definicoes_escrita();

}  // namespace zavel::shell
