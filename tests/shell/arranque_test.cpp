// The start address's sources and their precedence.

#include "shell/arranque.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder; escrever puts the given bytes, unchanged, into its
// wrapper.json.
class EnderecoInicial : public ::testing::Test {
 protected:
  void escrever(const std::string& texto) {
    std::ofstream(pasta_ / "wrapper.json", std::ios::binary) << texto;
  }
  teste::PastaTemporaria temporaria_;
  // A reference into temporaria_, which is valid because temporaria_ is declared first and so is
  // built before it.
  const fs::path& pasta_ = temporaria_.caminho();
};

TEST_F(EnderecoInicial, SemNadaUsaOEnderecoEmbutido) {
  auto e = resolver_endereco_inicial(std::nullopt, pasta_);
  ASSERT_TRUE(e) << e.erro();
  EXPECT_EQ(e->texto, "https://espaco.velto.pt/");
  EXPECT_EQ(e->host, "espaco.velto.pt");
}

TEST_F(EnderecoInicial, AVariavelDeAmbienteNormalizada) {
  auto e = resolver_endereco_inicial(std::string("HTTP://LOCALHOST:8080"), pasta_);
  ASSERT_TRUE(e) << e.erro();
  EXPECT_EQ(e->texto, "http://localhost:8080/");
  EXPECT_EQ(e->host, "localhost");
}

// The saved file wins even in its array form, and its address is returned as written, with no
// slash added after "/espaco".
TEST_F(EnderecoInicial, OFicheiroGuardadoGanhaAVariavel) {
  escrever(R"(["https://10.0.0.7/espaco"])");
  auto e = resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_);
  ASSERT_TRUE(e) << e.erro();
  EXPECT_EQ(e->texto, "https://10.0.0.7/espaco");
  EXPECT_EQ(e->host, "10.0.0.7");
}

// A bad variable fails even though a valid file would take precedence over it, so both sources are
// validated.
TEST_F(EnderecoInicial, UmaVariavelInvalidaFalhaMesmoComFicheiroBom) {
  escrever(R"({"url_destino":"https://a.pt/"})");
  for (const char* mau : {"ftp://a.pt/", "http://u@a.pt/", "isto não é endereço"}) {
    EXPECT_FALSE(resolver_endereco_inicial(std::string(mau), pasta_)) << mau;
  }
}

// An invalid address in the file fails with the validator's message; a folder in place of the
// file, which cannot be read, also fails instead of falling back to the variable.
TEST_F(EnderecoInicial, UmFicheiroInvalidoOuIlegivelFalhaMesmoComVariavelBoa) {
  escrever(R"({"url_destino":"ftp://a.pt/"})");
  auto e = resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.erro(), "O URL tem de usar HTTP ou HTTPS e não pode conter credenciais");
  fs::remove(pasta_ / "wrapper.json");
  fs::create_directory(pasta_ / "wrapper.json");
  EXPECT_FALSE(resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_));
}

}  // namespace
}  // namespace zavel::shell
