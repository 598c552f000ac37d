/*
 * Builds the English problem texts of the JSON reader and the renderings of values they embed.
 * valor_inesperado describes a JSON value by its type, using forma_decimal for doubles and
 * texto_entre_aspas for strings. forma_decimal splits the shortest scientific output of to_chars
 * into digits and an exponent, then picks the plain or the exponent layout. texto_entre_aspas
 * walks the text one UTF-8 code point at a time, escaping some points and copying the rest byte
 * for byte. The Erro builders join these pieces into finished texts and pass them to falha.
 */
#include "json/textos.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "comum/utf8.hpp"
#include "json/nao_imprimiveis.hpp"

namespace zavel::json {
namespace {

std::string com_aspas_invertidas(std::string_view tipo, std::string_view valor) {
  std::string texto(tipo);
  texto += " `";
  texto += valor;
  texto += '`';
  return texto;
}

// Digits and decimal exponent of the shortest round-trip form: valor = 0.d1d2d3... * 10^ponto.
std::string forma_com_expoente(std::string_view digitos, int ponto) {
  // ponto is the count of digits before the decimal point, so the exponent printed is ponto - 1:
  // digits "125" with ponto -6 give 1.25e-7.
  std::string texto(1, digitos[0]);
  if (digitos.size() > 1) {
    texto += '.';
    texto += digitos.substr(1);
  }
  texto += 'e';
  texto += std::to_string(ponto - 1);
  return texto;
}

std::string forma_simples(std::string_view digitos, int ponto) {
  std::string texto;
  // For ponto <= 0, zeros follow "0." and then the digits: "125" with ponto -2 gives 0.00125.
  if (ponto <= 0) {
    texto = "0.";
    texto.append(static_cast<std::size_t>(-ponto), '0');
    texto += digitos;
  } else if (static_cast<std::size_t>(ponto) >= digitos.size()) {
    texto = digitos;
    texto.append(static_cast<std::size_t>(ponto) - digitos.size(), '0');
    texto += ".0";
  } else {
    // Otherwise the point splits the digits: "125" with ponto 1 gives 1.25.
    texto = digitos.substr(0, static_cast<std::size_t>(ponto));
    texto += '.';
    texto += digitos.substr(static_cast<std::size_t>(ponto));
  }
  return texto;
}

void escapar_ponto(std::string& saida, char32_t ponto) {
  switch (ponto) {
    case '"':
      saida += "\\\"";
      return;
    case '\\':
      saida += "\\\\";
      return;
    case '\t':
      saida += "\\t";
      return;
    case '\r':
      saida += "\\r";
      return;
    case '\n':
      saida += "\\n";
      return;
    case 0:
      saida += "\\0";
      return;
    default:
      break;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(ponto));
  saida += buffer;
}

}  // namespace

std::string valor_inesperado(const Json& valor) {
  switch (valor.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return valor.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return com_aspas_invertidas("integer", std::to_string(valor.get<std::uint64_t>()));
    case Json::value_t::number_integer:
      return com_aspas_invertidas("integer", std::to_string(valor.get<std::int64_t>()));
    case Json::value_t::number_float:
      return com_aspas_invertidas("floating point", forma_decimal(valor.get<double>()));
    case Json::value_t::string:
      return "string " + texto_entre_aspas(valor.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  // The discarded type falls through to this text.
  return "unit value";
}

std::string forma_decimal(double valor) {
  if (std::isnan(valor)) return "NaN";
  if (std::isinf(valor)) return valor > 0 ? "inf" : "-inf";
  const std::string sinal = std::signbit(valor) ? "-" : "";
  // Zero keeps its sign, so -0.0 gives "-0.0".
  if (valor == 0) return sinal + "0.0";
  char buffer[64];
  // Scientific format without a precision gives the shortest digits that read back as the same
  // double; the sign was taken off and is added back at the end.
  const auto fim =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::scientific)
          .ptr;
  // Scientific form is d[.ddd]e±XX: keep the digits and the exponent.
  const std::string_view cientifica(buffer, static_cast<std::size_t>(fim - buffer));
  const auto e = cientifica.find('e');
  std::string digitos;
  for (const char c : cientifica.substr(0, e)) {
    if (c != '.') digitos += c;
  }
  int expoente = 0;
  // from_chars does not accept a leading '+', so it is skipped; "1.25e-07" gives an exponent of
  // -7.
  std::from_chars(cientifica.data() + e + 1 + (cientifica[e + 1] == '+'), fim, expoente);
  // 1.25e-07 gives ponto -6, which is not above -5, so the exponent form 1.25e-7 is used; 1e+16
  // gives ponto 17, past 16, so it becomes 1e16; 1e-05 gives ponto -4 and the plain form 0.00001.
  const int ponto = expoente + 1;
  const bool simples = ponto > -5 && ponto <= 16;
  return sinal + (simples ? forma_simples(digitos, ponto) : forma_com_expoente(digitos, ponto));
}

std::string texto_entre_aspas(std::string_view texto) {
  std::string saida = "\"";
  std::size_t posicao = 0;
  // Each step decodes one code point and moves posicao past its bytes; inicio keeps where that
  // point began, so points that need no escape are copied exactly as they were encoded.
  while (posicao < texto.size()) {
    const std::size_t inicio = posicao;
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    if (!ponto) {
      // Not UTF-8 (only a value built in memory can hold this): show the replacement mark.
      saida += "\xEF\xBF\xBD";
    } else if (*ponto == '"' || *ponto == '\\' || nao_imprimivel(*ponto)) {
      escapar_ponto(saida, *ponto);
    } else {
      saida.append(texto.substr(inicio, posicao - inicio));
    }
  }
  saida += '"';
  return saida;
}

Erro campo_em_falta(std::string_view campo) {
  return falha("missing field `" + std::string(campo) + "`");
}

Erro tipo_invalido(const Json& valor, std::string_view esperado) {
  return falha("invalid type: " + valor_inesperado(valor) + ", expected " + std::string(esperado));
}

Erro valor_invalido(std::string_view inesperado, std::string_view esperado) {
  return falha("invalid value: " + std::string(inesperado) + ", expected " + std::string(esperado));
}

Erro comprimento_invalido(std::size_t comprimento, std::string_view esperado) {
  return falha("invalid length " + std::to_string(comprimento) + ", expected " +
               std::string(esperado));
}

// No names give "there are no variants"; one name gives expected `a`; two give expected `a` or
// `b`; three or more give expected one of `a`, `b`, `c`.
Erro variante_desconhecida(std::string_view etiqueta, std::span<const std::string_view> variantes) {
  std::string texto = "unknown variant `" + std::string(etiqueta) + "`, ";
  if (variantes.size() == 0) return falha(texto + "there are no variants");
  texto += "expected ";
  if (variantes.size() > 2) texto += "one of ";
  std::size_t i = 0;
  for (const auto nome : variantes) {
    if (i > 0) texto += variantes.size() == 2 ? " or " : ", ";
    texto += '`';
    texto += nome;
    texto += '`';
    ++i;
  }
  return falha(texto);
}

Erro nenhuma_variante(std::string_view nome) {
  return falha("data did not match any variant of untagged enum " + std::string(nome));
}

}  // namespace zavel::json
