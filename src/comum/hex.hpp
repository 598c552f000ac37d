#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zavel {

// Two hexadecimal digits per byte, lower case unless asked otherwise.
inline std::string codificar_hex(std::string_view bytes, bool maiusculas = false) {
  const char* digitos = maiusculas ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string saida;
  saida.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    saida += digitos[c >> 4];
    saida += digitos[c & 0x0f];
  }
  return saida;
}

// A 16-bit value as four digits, most significant first.
inline std::string codificar_hex_u16(std::uint16_t valor, bool maiusculas = false) {
  const char bytes[] = {static_cast<char>(valor >> 8), static_cast<char>(valor & 0xff)};
  return codificar_hex(std::string_view(bytes, 2), maiusculas);
}

}  // namespace zavel
