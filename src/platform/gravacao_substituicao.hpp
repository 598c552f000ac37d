#pragma once

// Writing a whole file in place of another without ever leaving it half written: the bytes go
// to a new temporary beside the destination, are flushed to disk, and the temporary then
// replaces the destination in one step.

#include <filesystem>
#include <functional>
#include <string_view>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::platform {

// "{destino}.{pid}.{n}.tmp": beside the destination, so the final move stays in one file
// system; n is this process's own count, so two writes never share a temporary.
std::filesystem::path caminho_temporario_ao_lado(const std::filesystem::path& destino);

// Writes `bytes` as the new content of `destino` (created or replaced; its folder must exist).
// An existing destination keeps its permission bits. On any failure the destination is what
// it was (or, when only the final folder sync failed, already the complete new file) and no
// temporary remains. The error is the failing call's system text.
Resultado<void> gravar_ficheiro_substituindo(const std::filesystem::path& destino,
                                             std::string_view bytes);

// The same with the content written by `escrever` into the new temporary (open for reading
// and writing, empty), so that it need not be held whole in memory first. A failure of
// `escrever` is returned as it is, with the same guarantees.
Resultado<void> gravar_ficheiro_substituindo(
    const std::filesystem::path& destino,
    const std::function<Resultado<void>(const FicheiroAberto&)>& escrever);

}  // namespace zavel::platform
