#pragma once

// The JSON forms of a job's state, of a manifest's result and of the progress event's
// payload: compact, keys in declaration order, absent optional fields left out, `progresso`
// as the shortest decimal that reads back the same, always with a fraction part.

#include <string>
#include <string_view>

#include "pdf_export/estado_exportacao.hpp"

namespace zavel::pdf_export {

std::string serializar_resultado_exportacao(const ResultadoExportacaoPdf& resultado);
std::string serializar_estado_exportacao(const EstadoExportacaoPdf& estado);

// {"idTarefa":…,"estado":…}
std::string serializar_evento_progresso(std::string_view id_tarefa,
                                        const EstadoExportacaoPdf& estado);

// "0.0", "1.0", "0.05", "0.275": never an exponent, never without a fraction part.
std::string formatar_progresso(double progresso);

}  // namespace zavel::pdf_export
