#pragma once

// abrir_temporario: a copy of some bytes in the program's private temporary folder, opened
// with the system's default program for its kind.

#include <filesystem>
#include <functional>
#include <string>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"

namespace zavel::shell {

inline constexpr char TEXTO_NOME_TEMPORARIO_COM_CAMINHO[] =
    "O nome do ficheiro temporário não pode conter um caminho";

// The system opener: a path or an address with its default program; the opener's error text
// on failure.
using AbridorSistema = std::function<Resultado<void>(const std::string& caminho_ou_url)>;

// Exactly one plain file name: not empty, no "/" or backslash, not "." or "..", no drive
// form ("C:", "C:x") and no NUL byte.
bool nome_temporario_valido(const std::string& nome);

// Writes the decoded bytes to `pasta_base`/zaveldor/`nome` (created or overwritten in place)
// and opens that file. `pasta_base` (its parents are created) and its "zaveldor" folder are
// this user's alone: created 0700, and refused with the system's error text when either is a
// symbolic link, another user's or open to others; the copy itself is never written through a
// symbolic link.
Resultado<void> abrir_temporario(const std::string& nome, ConteudoRecebido conteudo,
                                 const std::filesystem::path& pasta_base,
                                 const AbridorSistema& abrir);

}  // namespace zavel::shell
