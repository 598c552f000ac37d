/*
 * Tests abrir_temporario, which writes received content into a "zaveldor" folder inside a given
 * base folder and then passes the written file's path to an opener function. A fake opener records
 * each path it is given, so every test can check that nothing was opened when the call fails. The
 * cases cover names refused before anything is written, the folder modes a successful call leaves,
 * overwriting an earlier copy, folders or links planted by someone else, invalid content and an
 * opener that fails.
 */
#include "shell/comandos/abrir_temporario.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::shell {
namespace {

// Records each target and always succeeds; the returned lambda captures this, so an Abertos must
// outlive every call that is given its opener.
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

// Every name with a path separator, a drive-style letter and colon, a dot-only name or an embedded
// NUL gets the same message, with nothing created in the folder and nothing opened.
TEST_P(NomeRecusado, ComAMensagemDoNomeENadaEscrito) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  auto r = abrir_temporario(GetParam(), ConteudoRecebido::de_base64("YQ=="), pasta.caminho(),
                            abertos.abridor());
  EXPECT_EQ(r.erro(), TEXTO_NOME_TEMPORARIO_COM_CAMINHO);
  EXPECT_TRUE(teste::nomes_em(pasta.caminho()).empty());
  EXPECT_TRUE(abertos.alvos.empty());
}

// The NUL case is built with an explicit length because a literal would stop at the zero byte;
// cases are named by index because these names hold characters gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Nomes, NomeRecusado,
                         ::testing::Values("", ".", "..", "a/b.pdf", "/abs.pdf", "pasta/",
                                           "a\\b.pdf", "C:", "C:x", "c:doc.pdf", "../fora.pdf",
                                           std::string("a\0b.pdf", 7)),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

// The program's folder under the user's runtime folder, as the program names it.
constexpr char PASTA_PROGRAMA[] = "pt.zavel.desktop";

// A name with spaces and non-ASCII letters is used as it stands for the copy inside base/zaveldor.
TEST(AbrirTemporario, EscreveNaSubpastaEAbreOFicheiro) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  const std::string nome = "relatório de março.pdf";
  const auto base = pasta / PASTA_PROGRAMA;
  ASSERT_TRUE(
      abrir_temporario(nome, ConteudoRecebido::de_base64("YQ=="), base, abertos.abridor()).ok());
  const auto caminho = base / "zaveldor" / nome;
  EXPECT_EQ(teste::ler_ficheiro(caminho), "a");
  EXPECT_EQ(abertos.alvos, std::vector<std::string>{caminho.string()});
  // Both folders are this user's alone.
  for (const auto& privada : {base, base / "zaveldor"}) {
    // lstat rather than stat, so a link standing in place of a folder would be examined itself,
    // not its target.
    struct stat info {};
    ASSERT_EQ(::lstat(privada.c_str(), &info), 0);
    // Masking with 07777 keeps the permission bits along with setuid, setgid and sticky, so any
    // extra bit fails the check.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << privada;
  }
  // A later call with the same name overwrites the copy.
  ASSERT_TRUE(
      abrir_temporario(nome, ConteudoRecebido::de_base64("Yg=="), base, abertos.abridor()).ok());
  EXPECT_EQ(teste::ler_ficheiro(caminho), "b");
  // "..." and "1:x" are accepted, unlike ".." and "C:x" in the refused list.
  EXPECT_TRUE(
      abrir_temporario("...", ConteudoRecebido::de_base64(""), base, abertos.abridor()).ok());
  EXPECT_TRUE(
      abrir_temporario("1:x", ConteudoRecebido::de_base64(""), base, abertos.abridor()).ok());
}

// A folder prepared by someone else, in the place of the program's folder or of its
// "zaveldor" folder: refused with the system's text, nothing written, nothing opened, and a
// planted link's target untouched.
struct PastaPreparada {
  const char* nome;
  int erro;  // errno whose text the refusal carries
  std::function<void(const std::filesystem::path& base, const std::filesystem::path& alvo)>
      preparar;
};

// Lets gtest print a case by its name instead of dumping the bytes of its std::function.
void PrintTo(const PastaPreparada& caso, std::ostream* saida) {
  *saida << caso.nome;
}

// chmod sets the exact mode, which folder creation alone would leave to the umask; the ASSERT only
// returns from this helper.
void pasta_com_modo(const std::filesystem::path& pasta, mode_t modo) {
  std::filesystem::create_directories(pasta);
  ASSERT_EQ(::chmod(pasta.c_str(), modo), 0);
}

class PastaAlheia : public ::testing::TestWithParam<PastaPreparada> {};

TEST_P(PastaAlheia, RecusadaSemEscreverNemAbrir) {
  teste::PastaTemporaria pasta;
  const auto base = pasta / PASTA_PROGRAMA;
  // What a planted link points at: a folder of the victim's, holding a file of the same name.
  const auto alvo = pasta / "alvo";
  pasta_com_modo(alvo, 0700);
  teste::escrever_ficheiro(alvo / "a.pdf", "original");
  GetParam().preparar(base, alvo);
  // GTEST_SKIP in the preparation lambda only returns from the lambda, so the test checks for the
  // skip itself before going on.
  if (::testing::Test::IsSkipped()) return;
  Abertos abertos;
  auto r = abrir_temporario("a.pdf", ConteudoRecebido::de_base64("YQ=="), base, abertos.abridor());
  // The refusal text is exactly the system's text for the expected errno.
  EXPECT_EQ(r.erro(), std::strerror(GetParam().erro));
  EXPECT_TRUE(abertos.alvos.empty());
  // The victim's file is read back to show that nothing was written through a link.
  EXPECT_EQ(teste::ler_ficheiro(alvo / "a.pdf"), "original");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PastaAlheia,
    ::testing::Values(
        PastaPreparada{"ligacao_no_lugar_da_pasta_zaveldor", ELOOP,
                       [](const auto& base, const auto& alvo) {
                         pasta_com_modo(base, 0700);
                         // A link at base/zaveldor that leads to the victim's folder.
                         std::filesystem::create_directory_symlink(alvo, base / "zaveldor");
                       }},
        PastaPreparada{"ligacao_no_lugar_da_pasta_do_programa", ELOOP,
                       [](const auto& base, const auto& alvo) {
                         pasta_com_modo(alvo / "zaveldor", 0700);
                         // Here the base itself is a link; the target is given a zaveldor folder
                         // so that the link leads to a complete tree.
                         std::filesystem::create_directory_symlink(alvo, base);
                       }},
        PastaPreparada{"ligacao_com_o_nome_da_copia", ELOOP,
                       [](const auto& base, const auto& alvo) {
                         pasta_com_modo(base / "zaveldor", 0700);
                         ::chmod(base.c_str(), 0700);
                         // The copy's own name is a link to the victim's file, so writing through
                         // it would replace "original".
                         std::filesystem::create_symlink(alvo / "a.pdf",
                                                         base / "zaveldor" / "a.pdf");
                       }},
        PastaPreparada{"zaveldor_aberta_a_todos", EACCES,
                       [](const auto& base, const auto&) {
                         pasta_com_modo(base, 0700);
                         // Modes wider than 0700 on either folder are refused with EACCES.
                         pasta_com_modo(base / "zaveldor", 0777);
                       }},
        PastaPreparada{"pasta_do_programa_legivel_pelo_grupo", EACCES,
                       [](const auto& base, const auto&) { pasta_com_modo(base, 0750); }},
        PastaPreparada{"zaveldor_de_outro_utilizador", EPERM,
                       [](const auto& base, const auto&) {
                         pasta_com_modo(base, 0700);
                         pasta_com_modo(base / "zaveldor", 0700);
                         // Only the superuser can give a folder away.
                         if (::chown((base / "zaveldor").c_str(), 65534, 65534) != 0) {
                           GTEST_SKIP()
                               << "sem permissão para mudar o dono: " << std::strerror(errno);
                         }
                       }}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(AbrirTemporario, Base64InvalidoEErroDoAbridor) {
  teste::PastaTemporaria pasta;
  Abertos abertos;
  // Content that is not valid Base64 fails with the "Base64 inválido: " prefix, and nothing is
  // opened.
  auto r = abrir_temporario("a.pdf", ConteudoRecebido::de_base64("@@@@"), pasta / PASTA_PROGRAMA,
                            abertos.abridor());
  EXPECT_EQ(r.erro().rfind("Base64 inválido: ", 0), 0u);
  EXPECT_TRUE(abertos.alvos.empty());
  // An opener's own failure text comes back unchanged from abrir_temporario.
  auto recusa = [](const std::string&) -> Resultado<void> { return falha("sem aplicação"); };
  EXPECT_EQ(
      abrir_temporario("a.pdf", ConteudoRecebido::de_base64("YQ=="), pasta / PASTA_PROGRAMA, recusa)
          .erro(),
      "sem aplicação");
}

// A regular file where the zaveldor folder should be fails with ENOTDIR, and nothing is opened.
TEST(AbrirTemporario, PastaBaseQueEhUmFicheiro) {
  teste::PastaTemporaria pasta;
  const auto base = pasta / PASTA_PROGRAMA;
  pasta_com_modo(base, 0700);
  teste::escrever_ficheiro(base / "zaveldor", "x");
  Abertos abertos;
  EXPECT_EQ(abrir_temporario("a.pdf", ConteudoRecebido::de_base64("YQ=="), base, abertos.abridor())
                .erro(),
            std::strerror(ENOTDIR));
  EXPECT_TRUE(abertos.alvos.empty());
}

}  // namespace
}  // namespace zavel::shell
