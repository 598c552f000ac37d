#pragma once

// The save of an export: the document goes to a temporary file beside the destination, is
// flushed to disk, and replaces the destination in one step, so the destination is always
// either the old file or the complete new one.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf_export/cancelamento_exportacao.hpp"

namespace zavel::pdf_export {

// ".zaveldor-tmp-{pid}-{n}.pdf" in the folder of `saida` (n from CONTADOR_EXPORTACOES, so two
// saves never share a name); a bare file name gives a temporary in the current folder.
std::filesystem::path caminho_temporario_exportacao(const std::filesystem::path& saida);

// Writes `documento` (cross-reference stream, PDF 1.7 header) to a new temporary beside `saida`,
// named `temporario` or, when that name is taken, the next free name of
// caminho_temporario_exportacao; syncs and closes it, reads `cancelado` once, then moves it over
// `saida` and syncs the folder. A destination that is neither a regular file nor a symbolic link is
// refused before anything is written. On failure the destination is untouched and the temporary
// this call created is removed; a file that already had a temporary's name is not this call's and
// stays.
Resultado<void> gravar_pdf_atomico(const std::filesystem::path& temporario, QPDF& documento,
                                   const std::atomic<bool>& cancelado,
                                   const std::filesystem::path& saida);

// Messages of the steps around the save that the export pipeline runs.
std::string erro_criar_pasta_destino(const std::error_code& erro);
std::string erro_consultar_pdf_final(const std::error_code& erro);
std::string erro_substituir_destino(std::string_view erro);

}  // namespace zavel::pdf_export
