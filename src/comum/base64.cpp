#include "comum/base64.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>

namespace zavel {
namespace {

constexpr int kInvalido = -1;

// Value of each byte as a symbol of the standard alphabet, or kInvalido: one look-up per byte
// keeps the check of a file-sized text at memory speed.
constexpr std::array<std::int8_t, 256> kValores = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(kInvalido);
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<std::int8_t>(i);
    t['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  return t;
}();

int valor_simbolo(unsigned char c) {
  return kValores[c];
}

// Where the first byte outside the alphabet lies, or `n`: the bytes are or-ed a block at a
// time and looked at one by one only in the block that holds a bad one.
std::size_t primeiro_invalido(const char* texto, std::size_t n) {
  constexpr std::size_t kBloco = 64;
  std::size_t i = 0;
  for (; i + kBloco <= n; i += kBloco) {
    int mau = 0;
    for (std::size_t j = 0; j < kBloco; ++j) {
      mau |= kValores[static_cast<unsigned char>(texto[i + j])];
    }
    if (mau < 0) break;
  }
  for (; i < n; ++i) {
    if (kValores[static_cast<unsigned char>(texto[i])] < 0) return i;
  }
  return n;
}

std::string descrever_byte(unsigned char c) {
  std::string texto = "byte " + std::to_string(c);
  if (c >= 0x21 && c < 0x7f) texto = std::string("'") + static_cast<char>(c) + "' (" + texto + ")";
  return texto;
}

}  // namespace

std::string codificar_base64(std::string_view bytes) {
  std::string saida(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock takes an int length; encode in slices that are multiples of 3.
  constexpr std::size_t kFatia = 3 * (1u << 28);
  std::size_t escrito = 0;
  for (std::size_t i = 0; i < bytes.size(); i += kFatia) {
    const std::size_t n = std::min(kFatia, bytes.size() - i);
    escrito += static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(saida.data() + escrito),
        reinterpret_cast<const unsigned char*>(bytes.data() + i), static_cast<int>(n)));
  }
  saida.resize(escrito);
  return saida;
}

Resultado<std::string> descodificar_base64(std::string_view texto) {
  const std::size_t n = texto.size();
  std::size_t preenchimento = 0;
  while (preenchimento < n && preenchimento < 3 && texto[n - 1 - preenchimento] == '=') {
    ++preenchimento;
  }
  const std::size_t simbolos = n - preenchimento;
  if (const std::size_t i = primeiro_invalido(texto.data(), simbolos); i < simbolos) {
    const auto c = static_cast<unsigned char>(texto[i]);
    return falha("símbolo inválido " + descrever_byte(c) + " na posição " + std::to_string(i));
  }
  if (n % 4 != 0) {
    return falha("o comprimento " + std::to_string(n) + " não é múltiplo de 4");
  }
  if (preenchimento > 2) {
    return falha("preenchimento inválido na posição " + std::to_string(n - preenchimento));
  }
  if (preenchimento > 0) {
    // The bits of the last symbol that the padding leaves over must be zero.
    const int ultimo = valor_simbolo(static_cast<unsigned char>(texto[simbolos - 1]));
    const int mascara = preenchimento == 1 ? 0x03 : 0x0f;
    if ((ultimo & mascara) != 0) {
      return falha("último símbolo inválido " +
                   descrever_byte(static_cast<unsigned char>(texto[simbolos - 1])) +
                   " na posição " + std::to_string(simbolos - 1));
    }
  }

  // The text is valid: OpenSSL does the decoding, a quantum-aligned slice at a time.
  std::string saida(n / 4 * 3, '\0');
  constexpr std::size_t kFatia = 4 * (1u << 28);
  std::size_t escrito = 0;
  for (std::size_t i = 0; i < n; i += kFatia) {
    const std::size_t m = std::min(kFatia, n - i);
    const int r = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data() + escrito),
                                  reinterpret_cast<const unsigned char*>(texto.data() + i),
                                  static_cast<int>(m));
    if (r < 0) return falha("texto base64 inválido");
    escrito += static_cast<std::size_t>(r);
  }
  saida.resize(escrito - preenchimento);
  return saida;
}

}  // namespace zavel
