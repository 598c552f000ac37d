#include "comum/conteudo_recebido.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zavel {
namespace {

// Bytes already decoded are read where they lie, and the memory they lie in lives as long as
// the contents do.
TEST(ConteudoRecebido, BytesLidosOndeEstaoEODonoVivo) {
  auto dono = std::make_shared<const std::string>(std::string("\0\xff ficheiro", 11));
  std::weak_ptr<const std::string> vigia = dono;
  auto conteudo = ConteudoRecebido::de_bytes(dono, *dono);
  const char* onde = dono->data();
  dono.reset();
  EXPECT_FALSE(vigia.expired());
  auto bytes = conteudo.bytes();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->data(), onde);
  EXPECT_EQ(bytes->size(), 11u);
  {
    auto levado = std::move(conteudo);
    EXPECT_FALSE(vigia.expired());
  }
  EXPECT_TRUE(vigia.expired());
}

TEST(ConteudoRecebido, TextoDescodificadoUmaVezComOTextoDoDescodificador) {
  auto texto = ConteudoRecebido::de_base64("AP8B");
  auto primeira = texto.bytes();
  ASSERT_TRUE(primeira);
  EXPECT_EQ(*primeira, std::string("\0\xff\x01", 3));
  EXPECT_EQ(texto.bytes()->data(), primeira->data());
  EXPECT_EQ(ConteudoRecebido::de_base64("").bytes()->size(), 0u);
  EXPECT_EQ(ConteudoRecebido::de_base64("@@@@").bytes().erro(),
            "símbolo inválido '@' (byte 64) na posição 0");
}

}  // namespace
}  // namespace zavel
