#include "comum/numeros.hpp"

#include <charconv>
#include <cmath>

namespace zavel {
namespace {

template <class F>
std::string formatar(F valor) {
  if (!std::isfinite(valor)) return valor != valor ? "NaN" : (valor > 0 ? "inf" : "-inf");
  // Fixed notation without a precision is the shortest text that round-trips.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::string formatar_decimal(double valor) {
  return formatar(valor);
}
std::string formatar_decimal(float valor) {
  return formatar(valor);
}

}  // namespace zavel
