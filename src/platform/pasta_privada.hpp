#pragma once

// Folders that only this user can reach, and files written in them without following a
// symbolic link: a folder that someone else prepared (its owner, its mode or a link in its
// place) is refused instead of used.

#include <filesystem>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::platform {

// Creates the folder with mode 0700 when it is absent (its parent must exist), then checks
// it, also when it existed already: a real folder, not a symbolic link (ELOOP's text), owned
// by this user (EPERM's), with mode 0700 exactly (EACCES's). Anything else that is not a
// folder: ENOTDIR's text.
Resultado<void> preparar_pasta_privada(const std::filesystem::path& pasta);

// A file opened for writing, created (0600) when absent and emptied when present; a symbolic
// link in its place is refused (ELOOP's text) and never followed.
Resultado<FicheiroAberto> abrir_ficheiro_sem_ligacao(const std::filesystem::path& caminho);

}  // namespace zavel::platform
