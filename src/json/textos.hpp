#pragma once

// The reader's problem texts, worded as the page and its developers know them from the
// standard JSON reader: "missing field `x`", "invalid type: ..., expected ...", and so on.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::json {

using Json = nlohmann::json;

// How an offending value is shown: null, boolean `true`, integer `7`, floating point `2.5`,
// string "text", sequence, map.
std::string valor_inesperado(const Json& valor);

// Shortest decimal that reads back as the same double; plain form with a decimal point from
// 0.00001 up to 10^16 (and for zero), exponent form (1e16, 1.25e-7) otherwise.
std::string forma_decimal(double valor);

// A text between double quotes, with quotes, backslashes and non-printable characters escaped.
std::string texto_entre_aspas(std::string_view texto);

Erro campo_em_falta(std::string_view campo);
Erro tipo_invalido(const Json& valor, std::string_view esperado);
Erro valor_invalido(std::string_view inesperado, std::string_view esperado);
Erro comprimento_invalido(std::size_t comprimento, std::string_view esperado);
Erro variante_desconhecida(std::string_view etiqueta, std::span<const std::string_view> variantes);
Erro nenhuma_variante(std::string_view nome);

}  // namespace zavel::json
