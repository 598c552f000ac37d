#pragma once

// Bodies of the export commands, callable without any window. Each answers a JSON value
// (null when there is nothing to answer) or one message text.

#include <nlohmann/json.hpp>
#include <string>

#include "comum/resultado.hpp"

namespace zavel::pdf_export {

// estado_exportacao { idTarefa }: the job's state as a JSON object.
Resultado<nlohmann::ordered_json> estado_exportacao(const std::string& id_tarefa);

// cancelar_exportacao { idTarefa }: sets the job's cancel flag; null. The job notices the flag
// at its next checkpoint; a finished job stays as it is.
Resultado<nlohmann::ordered_json> cancelar_exportacao(const std::string& id_tarefa);

}  // namespace zavel::pdf_export
