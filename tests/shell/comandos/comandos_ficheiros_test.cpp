#include "shell/comandos/comandos_ficheiros.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "comum/base64.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

Resultado<void> gravar(const fs::path& caminho, std::string_view conteudo) {
  return gravar_ficheiro_binario(caminho.string(), codificar_base64(conteudo));
}

TEST(CaminhoComSufixo, AcrescentaAoTextoInteiro) {
  EXPECT_EQ(caminho_com_sufixo("relatorio.pdf", ".tmp"), fs::path("relatorio.pdf.tmp"));
  EXPECT_EQ(caminho_com_sufixo("/a/b.c/x", ".bak"), fs::path("/a/b.c/x.bak"));
}

TEST(GravarFicheiroBinario, TresGravacoesGuardamSempreAAnteriorNoBak) {
  PastaTemporaria pasta;
  const auto destino = pasta / "sub" / "doc.pdf";
  ASSERT_TRUE(gravar(destino, "um").ok());
  EXPECT_EQ(teste::nomes_em(pasta / "sub"), std::vector<std::string>{"doc.pdf"});

  ASSERT_TRUE(gravar(destino, "dois").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "dois");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "sub" / "doc.pdf.bak"), "um");

  ASSERT_TRUE(gravar(destino, "três").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "três");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "sub" / "doc.pdf.bak"), "dois");
  EXPECT_EQ(teste::nomes_em(pasta / "sub"), (std::vector<std::string>{"doc.pdf", "doc.pdf.bak"}));
}

TEST(GravarFicheiroBinario, Base64InvalidoCriaAPastaENaoEscreveNada) {
  PastaTemporaria pasta;
  const auto destino = pasta / "nova" / "funda" / "doc.pdf";
  auto r = gravar_ficheiro_binario(destino.string(), "não é base64");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().rfind("Base64 inválido: ", 0), 0u) << r.erro();
  EXPECT_TRUE(fs::is_directory(pasta / "nova" / "funda"));
  EXPECT_TRUE(teste::nomes_em(pasta / "nova" / "funda").empty());
}

TEST(GravarFicheiroBinario, NomeSimplesEscreveNaPastaAtualSemCriarPastas) {
  PastaTemporaria pasta;
  const auto anterior = fs::current_path();
  fs::current_path(pasta.caminho());
  auto r = gravar_ficheiro_binario("simples.bin", codificar_base64("abc"));
  fs::current_path(anterior);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"simples.bin"});
}

// Faults injected into the save's system calls: the target always keeps its old content.
struct CasoFalha {
  platform::OperacaoFicheiro operacao;
  bool fica_tmp;
};

class GravarComFalha : public ::testing::TestWithParam<CasoFalha> {};

TEST_P(GravarComFalha, OFicheiroAntigoFicaIntacto) {
  PastaTemporaria pasta;
  const auto destino = pasta / "doc.pdf";
  teste::escrever_ficheiro(destino, "antigo");
  const auto r = [&] {
    teste::FalhaFicheiros falha(GetParam().operacao, EIO);
    return gravar(destino, "novo");
  }();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Input/output error");
  EXPECT_EQ(teste::ler_ficheiro(destino), "antigo");
  EXPECT_EQ(fs::exists(pasta / "doc.pdf.tmp"), GetParam().fica_tmp);
}

INSTANTIATE_TEST_SUITE_P(Operacoes, GravarComFalha,
                         ::testing::Values(CasoFalha{platform::OperacaoFicheiro::criar, false},
                                           CasoFalha{platform::OperacaoFicheiro::escrever, true},
                                           CasoFalha{platform::OperacaoFicheiro::sincronizar, true},
                                           CasoFalha{platform::OperacaoFicheiro::fechar, true},
                                           CasoFalha{platform::OperacaoFicheiro::renomear, false}));

TEST(GravarFicheiroBinario, CaminhoComByteNuloEhRecusado) {
  PastaTemporaria pasta;
  const std::string caminho = (pasta / "a.pdf").string() + std::string(1, '\0') + ".txt";
  EXPECT_EQ(gravar_ficheiro_binario(caminho, "YQ==").erro(), "Invalid argument");
  EXPECT_TRUE(teste::nomes_em(pasta.caminho()).empty());
  EXPECT_EQ(ler_ficheiro_binario(caminho).erro(), "Invalid argument");
  EXPECT_FALSE(verificar_existe((pasta / "").string() + std::string(1, '\0')));
}

TEST(LerFicheiroBinario, VazioPastaEAusente) {
  PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "vazio", "");
  teste::escrever_ficheiro(pasta / "bytes", std::string("\0\xff\x01", 3));
  EXPECT_EQ(*ler_ficheiro_binario((pasta / "vazio").string()), "");
  EXPECT_EQ(*ler_ficheiro_binario((pasta / "bytes").string()), "AP8B");
  EXPECT_EQ(ler_ficheiro_binario(pasta.caminho().string()).erro(), "Is a directory");
  EXPECT_EQ(ler_ficheiro_binario((pasta / "nada").string()).erro(), "No such file or directory");
}

TEST(VerificarExiste, FicheirosPastasEAusentes) {
  PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "f", "x");
  EXPECT_TRUE(verificar_existe((pasta / "f").string()));
  EXPECT_TRUE(verificar_existe(pasta.caminho().string()));
  EXPECT_FALSE(verificar_existe(""));
  EXPECT_FALSE(verificar_existe((pasta / "nada").string()));
  EXPECT_FALSE(verificar_existe((pasta / "f" / "dentro").string()));
}

TEST(CriarDiretorio, AncestraisEPastaExistente) {
  PastaTemporaria pasta;
  const auto funda = pasta / "a" / "b" / "c";
  ASSERT_TRUE(criar_diretorio(funda.string()).ok());
  EXPECT_TRUE(fs::is_directory(funda));
  EXPECT_TRUE(criar_diretorio(funda.string()).ok());
  teste::escrever_ficheiro(pasta / "ficheiro", "x");
  EXPECT_FALSE(criar_diretorio((pasta / "ficheiro" / "sub").string()).ok());
}

}  // namespace
}  // namespace zavel::shell
