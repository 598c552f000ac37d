#pragma once

// Bodies of the PDF commands, callable without any window.

#include <nlohmann/json.hpp>
#include <string>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"

namespace zavel::pdf {

// analisar_pdf { base64 }: the analysis answer as JSON.
Resultado<nlohmann::ordered_json> comando_analisar_pdf(ConteudoRecebido pdf);

// converter_para_pdfa { base64 }: the PDF/A-2b file, its conformance and the font warnings.
Resultado<nlohmann::ordered_json> comando_converter_para_pdfa(ConteudoRecebido pdf);

// exportar_peca_escrita_pdfa { payload }: the written path as a JSON string.
Resultado<nlohmann::ordered_json> comando_exportar_peca_escrita_pdfa(
    const nlohmann::json& argumentos);

// exportar_lote_processo_pdfa { payloads, pastaDestino }: the written paths, in order.
Resultado<nlohmann::ordered_json> comando_exportar_lote_processo_pdfa(
    const nlohmann::json& argumentos);

}  // namespace zavel::pdf
