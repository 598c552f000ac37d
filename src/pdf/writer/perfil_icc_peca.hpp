#pragma once

// The colour profile of a written piece's output intent: a given ICC file or the system's
// sRGB profile, checked to be an RGB ICC profile and embedded byte for byte.

#include <optional>
#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

Resultado<std::string> ler_perfil_icc(const std::optional<std::string>& perfil_icc);

// The profile stream and the sRGB output intent, set as the catalog's only output intent.
Resultado<void> adicionar_intencao_saida(QPDF& documento, std::string perfil);

}  // namespace zavel::pdf
