#pragma once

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

}  // namespace zavel
