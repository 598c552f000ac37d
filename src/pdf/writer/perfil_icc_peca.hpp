#pragma once

// The colour profile of a written piece's output intent: a given ICC file or the system's
// sRGB profile, checked to be an RGB ICC profile and embedded byte for byte.

#include <optional>
#include <string>

#include "comum/resultado.hpp"

namespace zavel::pdf {

// The profile's bytes, once its header shows an RGB display or printer profile.
Resultado<std::string> ler_perfil_icc(const std::optional<std::string>& perfil_icc);

}  // namespace zavel::pdf
