#pragma once

// Shortest decimal forms of floating-point numbers, never with an exponent: the text that
// reads back as the same value ("3", "0.1", "-0", "1e21" written out in full).

#include <string>

namespace zavel {

std::string formatar_decimal(double valor);
std::string formatar_decimal(float valor);

}  // namespace zavel
