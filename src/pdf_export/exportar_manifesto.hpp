#pragma once

// The export of one manifest to its `saida`: the work that a job runs for each manifest.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf_export/estado_exportacao.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

// The job's progress reporter: (manifest index i, fase, fraction of that manifest done).
using ReportarFase = std::function<void(std::size_t, std::string_view, double)>;

// Reports its phases through `reportar` with the FRACAO_* shares and stops with
// "Exportação cancelada" at a checkpoint that finds `cancelado` set.
Resultado<ResultadoExportacaoPdf> exportar_manifesto(const Manifesto& manifesto,
                                                     const std::atomic<bool>& cancelado,
                                                     const ReportarFase& reportar,
                                                     std::size_t indice);

// What a job calls for each manifest: `exportar_manifesto` in the program, a stand-in in tests.
using PipelineExportacao = std::function<Resultado<ResultadoExportacaoPdf>(
    const Manifesto&, const std::atomic<bool>&, const ReportarFase&, std::size_t)>;

}  // namespace zavel::pdf_export
