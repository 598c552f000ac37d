#pragma once

// The system files a written piece falls back on: a TrueType font for its text sheets and an
// sRGB colour profile for its output intent.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"

namespace zavel::platform {

// Rebuilt on every call: the Windows entries exist only while WINDIR is set.
std::vector<std::filesystem::path> FONTES_TTF_SISTEMA();
std::vector<std::filesystem::path> PERFIS_SRGB_SISTEMA();

// The first candidate that names an existing regular file (not a folder, not a symbolic
// link); later ones are not looked at.
std::optional<std::filesystem::path> primeiro_existente(
    const std::vector<std::filesystem::path>& candidatos);

// The whole content of the file the piece names or, when it names none, of the first
// candidate that exists. `nenhum` when there is none; `erro_leitura` before the system's
// text when the file cannot be read.
Resultado<std::string> ler_indicado_ou_do_sistema(
    const std::optional<std::string>& indicado,
    const std::vector<std::filesystem::path>& candidatos, const std::string& nenhum,
    const std::string& erro_leitura);

}  // namespace zavel::platform
