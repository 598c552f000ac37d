/*
 * Tests the list of font folders, which must hold a sub-folder of a configured font folder and end
 * with the two per-user folders under HOME, and tests that the executable path names this test
 * binary.
 */
#include "platform/pastas_sistema.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zavel::platform {
namespace {

TEST(PastasFontesSistema, IncluiSubpastasDoFontconfigEDepoisAsDoUtilizador) {
  const std::string casa = "/casa/de/teste";
  const char* antiga = std::getenv("HOME");
  // The value is copied before setenv, because the pointer from getenv may not stay valid once the
  // environment changes.
  const std::string guardada = antiga ? antiga : "";
  setenv("HOME", casa.c_str(), 1);
  const auto pastas = pastas_fontes_sistema();
  if (antiga) setenv("HOME", guardada.c_str(), 1);

  // fonts-dejavu-core installs into a sub-folder of a configured font folder.
  EXPECT_NE(std::find(pastas.begin(), pastas.end(),
                      std::filesystem::path("/usr/share/fonts/truetype/dejavu")),
            pastas.end());
  ASSERT_GE(pastas.size(), 2u);
  // The order matters: .local/share/fonts comes second to last and .fonts last.
  EXPECT_EQ(pastas[pastas.size() - 2], "/casa/de/teste/.local/share/fonts");
  EXPECT_EQ(pastas.back(), "/casa/de/teste/.fonts");
}

TEST(CaminhoExecutavel, EhEsteTeste) {
  const auto caminho = caminho_executavel();
  ASSERT_TRUE(caminho.has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(*caminho));
  // This depends on the test target's binary name.
  EXPECT_EQ(caminho->filename(), "testes_platform");
}

}  // namespace
}  // namespace zavel::platform
