#include "shell/comandos/abrir_temporario.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::shell {
namespace {

struct Abertos {
  std::vector<std::string> alvos;
  AbridorSistema abridor() {
    return [this](const std::string& alvo) -> Resultado<void> {
      alvos.push_back(alvo);
      return {};
    };
  }
};

class NomeRecusado : public ::testing::TestWithParam<std::string> {};

TEST_P(NomeRecusado, ComAMensagemDoNomeENadaEscrito) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  auto r = abrir_temporario(GetParam(), "YQ==", pasta.caminho(), abertos.abridor());
  EXPECT_EQ(r.erro(), TEXTO_NOME_TEMPORARIO_COM_CAMINHO);
  EXPECT_TRUE(teste::nomes_em(pasta.caminho()).empty());
  EXPECT_TRUE(abertos.alvos.empty());
}

INSTANTIATE_TEST_SUITE_P(Nomes, NomeRecusado,
                         ::testing::Values("", ".", "..", "a/b.pdf", "/abs.pdf", "pasta/",
                                           "a\\b.pdf", "C:", "C:x", "c:doc.pdf", "../fora.pdf",
                                           std::string("a\0b.pdf", 7)),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(AbrirTemporario, EscreveNaSubpastaEAbreOFicheiro) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  const std::string nome = "relatório de março.pdf";
  ASSERT_TRUE(abrir_temporario(nome, "YQ==", pasta.caminho(), abertos.abridor()).ok());
  const auto caminho = pasta / "zaveldor" / nome;
  EXPECT_EQ(teste::ler_ficheiro(caminho), "a");
  EXPECT_EQ(abertos.alvos, std::vector<std::string>{caminho.string()});
  // A later call with the same name overwrites the copy.
  ASSERT_TRUE(abrir_temporario(nome, "Yg==", pasta.caminho(), abertos.abridor()).ok());
  EXPECT_EQ(teste::ler_ficheiro(caminho), "b");
  EXPECT_TRUE(abrir_temporario("...", "", pasta.caminho(), abertos.abridor()).ok());
  EXPECT_TRUE(abrir_temporario("1:x", "", pasta.caminho(), abertos.abridor()).ok());
}

TEST(AbrirTemporario, Base64InvalidoEErroDoAbridor) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  auto r = abrir_temporario("a.pdf", "@@@@", pasta.caminho(), abertos.abridor());
  EXPECT_EQ(r.erro().rfind("Base64 inválido: ", 0), 0u);
  EXPECT_TRUE(abertos.alvos.empty());
  auto recusa = [](const std::string&) -> Resultado<void> { return falha("sem aplicação"); };
  EXPECT_EQ(abrir_temporario("a.pdf", "YQ==", pasta.caminho(), recusa).erro(), "sem aplicação");
}

TEST(AbrirTemporario, PastaBaseQueEhUmFicheiro) {
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "zaveldor", "x");
  Abertos abertos;
  EXPECT_FALSE(abrir_temporario("a.pdf", "YQ==", pasta.caminho(), abertos.abridor()).ok());
  EXPECT_TRUE(abertos.alvos.empty());
}

}  // namespace
}  // namespace zavel::shell
