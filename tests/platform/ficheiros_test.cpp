#include "platform/ficheiros.hpp"

#include <gtest/gtest.h>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::platform {
namespace {

TEST(Ficheiros, CriarExclusivoEscreverESubstituir) {
  teste::PastaTemporaria pasta;
  const auto novo = pasta / "novo";
  const auto destino = pasta / "destino";
  teste::escrever_ficheiro(destino, "antigo");

  auto ficheiro = criar_ficheiro_exclusivo(novo);
  ASSERT_TRUE(ficheiro.ok()) << ficheiro.erro();
  ASSERT_TRUE(escrever_tudo(*ficheiro, "novo conteúdo").ok());
  ASSERT_TRUE(sincronizar_ficheiro(*ficheiro).ok());
  ASSERT_TRUE(fechar_ficheiro(std::move(*ficheiro)).ok());

  auto segunda = criar_ficheiro_exclusivo(novo);
  ASSERT_FALSE(segunda.ok());
  EXPECT_EQ(segunda.erro(), "File exists");

  ASSERT_TRUE(substituir_ficheiro(novo, destino).ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "novo conteúdo");
  EXPECT_FALSE(std::filesystem::exists(novo));

  EXPECT_EQ(substituir_ficheiro(novo, destino).erro(), "No such file or directory");
  EXPECT_TRUE(remover_ficheiro(destino).ok());
  EXPECT_EQ(remover_ficheiro(destino).erro(), "No such file or directory");
  EXPECT_TRUE(sincronizar_pasta(pasta.caminho()).ok());
  EXPECT_TRUE(sincronizar_pasta("").ok());  // the current folder
}

}  // namespace
}  // namespace zavel::platform
