#pragma once

// Writing a whole file in place of another without ever leaving it half written: the bytes go
// to a new temporary beside the destination, are flushed to disk, and the temporary then
// replaces the destination in one step.

#include <filesystem>
#include <string_view>

#include "comum/resultado.hpp"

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

}  // namespace zavel::platform
