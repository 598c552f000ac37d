#pragma once

// Base64 with the standard alphabet and padding, as file contents cross the bridge.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel {

std::string codificar_base64(std::string_view bytes);

// Strict: only the standard alphabet, a length that is a multiple of four, at most two
// padding characters at the very end and no stray bits in the last symbol. The error text
// says what is wrong and where.
Resultado<std::string> descodificar_base64(std::string_view texto);

}  // namespace zavel
