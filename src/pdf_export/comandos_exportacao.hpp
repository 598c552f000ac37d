#pragma once

// Bodies of the export commands, callable without any window. Each answers a JSON value
// (null when there is nothing to answer) or one message text.

#include <nlohmann/json.hpp>
#include <string>

#include "comum/resultado.hpp"
#include "json/textos.hpp"
#include "pdf_export/tarefas_exportacao.hpp"

namespace zavel::pdf_export {

// Each body takes the parsed value under its argument key; a value that cannot be read is
// answered with the command channel's invalid-argument text, and no job is started.

// exportar_pdf { manifesto }: reads and validates the manifest and starts a job for it; the
// job's `idTarefa` as a JSON string.
Resultado<nlohmann::ordered_json> exportar_pdf(const AppExportacao& app,
                                               const json::Json& manifesto);

// exportar_lote { listaDeManifestos }: one job for all the manifests, run in list order.
Resultado<nlohmann::ordered_json> exportar_lote(const AppExportacao& app,
                                                const json::Json& lista_de_manifestos);

// estado_exportacao { idTarefa }: the job's state as a JSON object.
Resultado<nlohmann::ordered_json> estado_exportacao(const std::string& id_tarefa);

// cancelar_exportacao { idTarefa }: sets the job's cancel flag; null. The job notices the flag
// at its next checkpoint; a finished job stays as it is.
Resultado<nlohmann::ordered_json> cancelar_exportacao(const std::string& id_tarefa);

}  // namespace zavel::pdf_export
