#pragma once

// The private folder of the targets that write files: every path they hand to the code under
// test is built here from fixed names, so no input can choose where anything is read or
// written; the input only ever becomes the content of those files.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "pdf/base/documento_pdf.hpp"

namespace zavel::fuzz {

// The target's own folder inside one folder per process (created on first use, removed when
// the process ends): targets run one after another in the regression test, and each checks
// what its folder holds.
std::filesystem::path pasta_privada(std::string_view alvo);

// Writes the bytes to the file (created or truncated); a failure is a broken promise.
void escrever_ficheiro(const std::filesystem::path& caminho, std::string_view dados);

std::string ler_ficheiro(const std::filesystem::path& caminho);

// After one run: the folder holds the inputs and, when the run succeeded, the output as well,
// a file starting with "%PDF" that loads. Returns the loaded output (none after a failure)
// and removes its file for the next run; a broken promise aborts.
std::optional<pdf::DocumentoPdf> conferir_pasta(const std::filesystem::path& pasta,
                                                std::set<std::filesystem::path> entradas,
                                                const std::filesystem::path& saida, bool sucesso);

}  // namespace zavel::fuzz
