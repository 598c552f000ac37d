/*
 * Holds the out-of-line parts of the JSON reader. These are the expectation texts for arrays of
 * the wrong length, the lookup of a tagged choice's alternative, and the readers of strings,
 * booleans, doubles and bounded unsigned integers. Each reader refuses a wrong JSON type through
 * tipo_invalido before it writes its destination.
 */
#include "json/leitura.hpp"

namespace zavel::json {

std::string esperado_sem_excesso(Origem origem, std::size_t lidos) {
  if (origem == Origem::valor) return "fewer elements in array";
  return std::to_string(lidos) + (lidos == 1 ? " element in sequence" : " elements in sequence");
}

std::string esperado_com_elementos(std::string_view registo, std::size_t campos) {
  return std::string(registo) + " with " + std::to_string(campos) +
         (campos == 1 ? " element" : " elements");
}

Resultado<std::size_t> escolher_variante(const Json& etiqueta,
                                         std::span<const std::string_view> nomes) {
  if (!etiqueta.is_string()) return tipo_invalido(etiqueta, "variant identifier");
  const auto& texto = etiqueta.get_ref<const std::string&>();
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    // The first match wins, so a duplicated name resolves to its earliest index.
    if (nomes[i] == texto) return i;
  }
  return variante_desconhecida(texto, nomes);
}

Leitura Valor<std::string>::ler(const Json& valor, std::string& destino, Origem) {
  if (!valor.is_string()) return tipo_invalido(valor, "a string");
  destino = valor.get_ref<const std::string&>();
  return {};
}

Leitura Valor<bool>::ler(const Json& valor, bool& destino, Origem) {
  if (!valor.is_boolean()) return tipo_invalido(valor, "a boolean");
  destino = valor.get<bool>();
  return {};
}

Leitura Valor<double>::ler(const Json& valor, double& destino, Origem) {
  // Any JSON number is accepted, integers included, and converted to double.
  if (!valor.is_number()) return tipo_invalido(valor, "f64");
  destino = valor.get<double>();
  return {};
}

Resultado<std::uint64_t> ler_natural(const Json& valor, std::uint64_t maximo,
                                     std::string_view nome) {
  if (valor.is_number_unsigned()) {
    const auto numero = valor.get<std::uint64_t>();
    // With maximo 255 (u8), the value 300 is refused through valor_invalido, not tipo_invalido.
    if (numero > maximo) return valor_invalido(valor_inesperado(valor), nome);
    return numero;
  }
  // A value built in memory may hold a non-negative integer as signed.
  if (valor.is_number_integer()) {
    const auto numero = valor.get<std::int64_t>();
    // A negative integer fails the range test even though its JSON type is an integer.
    if (numero < 0 || static_cast<std::uint64_t>(numero) > maximo) {
      return valor_invalido(valor_inesperado(valor), nome);
    }
    return static_cast<std::uint64_t>(numero);
  }
  return tipo_invalido(valor, nome);
}

}  // namespace zavel::json
