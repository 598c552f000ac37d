#pragma once

// Bodies of the PDF commands, callable without any window.

#include <nlohmann/json.hpp>
#include <string>

#include "comum/resultado.hpp"

namespace zavel::pdf {

// analisar_pdf { base64 }: the analysis answer as JSON.
Resultado<nlohmann::ordered_json> comando_analisar_pdf(const std::string& base64);

// converter_para_pdfa { base64 }: the PDF/A-2b file, its conformance and the font warnings.
Resultado<nlohmann::ordered_json> comando_converter_para_pdfa(const std::string& base64);

}  // namespace zavel::pdf
