// The start address's sources and their precedence, and a saved address that survives a
// failed save.

#include "shell/arranque/arranque.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "apoio/processo_filho.hpp"
#include "shell/arranque/alterar_url_destino.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;

class EnderecoInicial : public ::testing::Test {
 protected:
  void escrever(const std::string& texto) {
    std::ofstream(pasta_ / "wrapper.json", std::ios::binary) << texto;
  }
  teste::PastaTemporaria temporaria_;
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

TEST_F(EnderecoInicial, OFicheiroGuardadoGanhaAVariavel) {
  escrever(R"(["https://10.0.0.7/espaco"])");
  auto e = resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_);
  ASSERT_TRUE(e) << e.erro();
  EXPECT_EQ(e->texto, "https://10.0.0.7/espaco");
  EXPECT_EQ(e->host, "10.0.0.7");
}

TEST_F(EnderecoInicial, UmaVariavelInvalidaFalhaMesmoComFicheiroBom) {
  escrever(R"({"url_destino":"https://a.pt/"})");
  for (const char* mau : {"ftp://a.pt/", "http://u@a.pt/", "isto não é endereço"}) {
    EXPECT_FALSE(resolver_endereco_inicial(std::string(mau), pasta_)) << mau;
  }
}

TEST_F(EnderecoInicial, UmFicheiroInvalidoOuIlegivelFalhaMesmoComVariavelBoa) {
  escrever(R"({"url_destino":"ftp://a.pt/"})");
  auto e = resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.erro(), "O URL tem de usar HTTP ou HTTPS e não pode conter credenciais");
  fs::remove(pasta_ / "wrapper.json");
  fs::create_directory(pasta_ / "wrapper.json");
  EXPECT_FALSE(resolver_endereco_inicial(std::string("http://localhost:8080/"), pasta_));
}

// Saving a new address never leaves a wrapper.json that start-up refuses: a full disk or a
// failure at any step leaves the old file whole, and so does a process killed at any step
// (once the move is made, the new file is whole instead).
TEST_F(EnderecoInicial, GravacaoDoEnderecoQueFalhaDeixaOAnterior) {
  using platform::OperacaoFicheiro;
  const std::string antigo = "https://antigo.pt/";
  const std::string novo = "https://novo.pt/";
  auto guardado = [&] {
    auto e = resolver_endereco_inicial(std::nullopt, pasta_);
    return e ? e->texto : "não arranca: " + e.erro();
  };
  ASSERT_TRUE(guardar_url_destino(pasta_, antigo).ok());
  ASSERT_EQ(guardado(), antigo);

  struct Caso {
    OperacaoFicheiro operacao;
    bool fica_o_novo;  // the move was made; only its flush to disk is in doubt
  };
  const Caso casos[] = {
      {OperacaoFicheiro::criar, false},       {OperacaoFicheiro::escrever, false},
      {OperacaoFicheiro::sincronizar, false}, {OperacaoFicheiro::fechar, false},
      {OperacaoFicheiro::renomear, false},    {OperacaoFicheiro::sincronizar_pasta, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.operacao));
    ASSERT_TRUE(guardar_url_destino(pasta_, antigo).ok());
    const auto r = [&] {
      teste::FalhaFicheiros falha(caso.operacao, ENOSPC);
      return guardar_url_destino(pasta_, novo);
    }();
    EXPECT_EQ(r.erro(), "Não foi possível guardar o URL de destino: No space left on device");
    EXPECT_EQ(guardado(), caso.fica_o_novo ? novo : antigo);
    EXPECT_EQ(teste::nomes_em(pasta_), std::vector<std::string>{"wrapper.json"});

    ASSERT_TRUE(guardar_url_destino(pasta_, antigo).ok());
    const auto fim = teste::correr_num_filho([&] {
      teste::morrer_no_ficheiro(caso.operacao, 1);
      return guardar_url_destino(pasta_, novo).ok();
    });
    EXPECT_EQ(fim, teste::FimFilho::morto);
    EXPECT_EQ(guardado(), caso.fica_o_novo ? novo : antigo);
  }
  // The next save sweeps what the killed ones left.
  ASSERT_TRUE(guardar_url_destino(pasta_, novo).ok());
  EXPECT_EQ(guardado(), novo);
  EXPECT_EQ(teste::nomes_em(pasta_), std::vector<std::string>{"wrapper.json"});
}

}  // namespace
}  // namespace zavel::shell
