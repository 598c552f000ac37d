#pragma once

// The two picker commands: a file of one extension, or a folder, chosen in the native dialog.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::shell {

inline constexpr char NOME_FILTRO_FICHEIROS[] = "Ficheiros zavel";

// One filter of the file picker: its shown name and one glob pattern.
struct FiltroFicheiros {
  std::string nome;
  std::string padrao;
};

// The native dialogs, waited on until they close: the chosen path, or none when cancelled.
struct SeletoresNativos {
  std::function<Resultado<std::optional<std::string>>(const FiltroFicheiros&)> ficheiro;
  std::function<Resultado<std::optional<std::string>>()> pasta;
};

// `extensao` without its leading dots ("..tar.gz" gives "tar.gz").
std::string_view extensao_sem_pontos(std::string_view extensao);

// A pattern matching the extension in any letter case, since the dialog's patterns are
// case-sensitive ("pdf" gives "*.[pP][dD][fF]"); glob characters match only themselves.
std::string padrao_da_extensao(std::string_view extensao);

// escolher_ficheiro: none without asking when nothing is left of the extension.
Resultado<std::optional<std::string>> escolher_ficheiro(const std::string& extensao,
                                                        const SeletoresNativos& seletores);

// escolher_pasta.
Resultado<std::optional<std::string>> escolher_pasta(const SeletoresNativos& seletores);

}  // namespace zavel::shell
