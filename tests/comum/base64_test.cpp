#include "comum/base64.hpp"

#include <gtest/gtest.h>

namespace zavel {
namespace {

TEST(Base64, CodificaComAlfabetoPadraoEPreenchimento) {
  EXPECT_EQ(codificar_base64(""), "");
  EXPECT_EQ(codificar_base64("f"), "Zg==");
  EXPECT_EQ(codificar_base64("fo"), "Zm8=");
  EXPECT_EQ(codificar_base64("foo"), "Zm9v");
  EXPECT_EQ(codificar_base64("\xfb\xff"), "+/8=");
}

TEST(Base64, IdaEVoltaDeTodosOsBytes) {
  std::string todos;
  for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
  for (std::size_t n = 0; n <= todos.size(); n += 37) {
    const auto parte = todos.substr(0, n);
    auto r = descodificar_base64(codificar_base64(parte));
    ASSERT_TRUE(r.ok()) << r.erro();
    EXPECT_EQ(*r, parte);
  }
}

TEST(Base64, DescodificacaoEstrita) {
  struct Caso {
    const char* texto;
    const char* erro;
  };
  const Caso casos[] = {
      {"Zm9v!", "símbolo inválido '!' (byte 33) na posição 4"},
      {"Zm 9v", "símbolo inválido byte 32 na posição 2"},
      {"Zm9=v", "símbolo inválido '=' (byte 61) na posição 3"},
      {"Zm9vY", "o comprimento 5 não é múltiplo de 4"},
      {"Zm9", "o comprimento 3 não é múltiplo de 4"},
      {"Z===", "preenchimento inválido na posição 1"},
      {"Zh==", "último símbolo inválido 'h' (byte 104) na posição 1"},
      {"Zm9=", "último símbolo inválido '9' (byte 57) na posição 2"},
      {"Zm9v\n", "símbolo inválido byte 10 na posição 4"},
  };
  for (const auto& c : casos) {
    auto r = descodificar_base64(c.texto);
    ASSERT_FALSE(r.ok()) << c.texto;
    EXPECT_EQ(r.erro(), c.erro) << c.texto;
  }
}

// Long texts are checked a block at a time: the first bad byte is still the one named,
// whether it lies in the first block, a later one, the last partial one or the last byte.
TEST(Base64, SimboloInvalidoNumTextoLongoEOPrimeiro) {
  const std::string valido(4 * 100, 'Q');
  for (std::size_t posicao : {0u, 63u, 64u, 130u, 383u, 399u}) {
    std::string texto = valido;
    texto[posicao] = '*';
    if (posicao + 10 < texto.size()) texto[posicao + 10] = '!';  // a later one is not named
    auto r = descodificar_base64(texto);
    ASSERT_FALSE(r.ok()) << posicao;
    EXPECT_EQ(r.erro(), "símbolo inválido '*' (byte 42) na posição " + std::to_string(posicao));
  }
  std::string alto = valido;
  alto[200] = static_cast<char>(0xC3);  // a byte above 127 is no symbol either
  EXPECT_EQ(descodificar_base64(alto).erro(), "símbolo inválido byte 195 na posição 200");
  EXPECT_TRUE(descodificar_base64(valido).ok());
}

}  // namespace
}  // namespace zavel
