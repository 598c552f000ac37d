/*
 * Tests the file commands: the write-through-".tmp" save with a ".bak" of the previous content,
 * the read that answers a sealed shared block, the existence check and the creation of folders.
 * Each test works inside its own PastaTemporaria. The save tests build their content with the
 * local gravar, which sends the text through Base64 first. teste::FalhaFicheiros makes one
 * platform file operation fail while it is alive. The tests then check that the target, the ".bak"
 * and the folder listing are exactly as expected.
 */
#include "shell/comandos/comandos_ficheiros.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// The text is Base64-encoded and handed to ConteudoRecebido::de_base64, so every save here goes
// through the same decoding step as a page request; "um" travels as "dW0=".
Resultado<void> gravar(const fs::path& caminho, std::string_view conteudo) {
  return gravar_ficheiro_binario(caminho.string(),
                                 ConteudoRecebido::de_base64(codificar_base64(conteudo)));
}

// What the page receives: the Base64 text of the bytes read, or the failure's text.
std::string lido_pela_pagina(const std::string& caminho) {
  // A failed read turns into "erro: " plus the failure text, so successes and failures can be
  // compared as one string.
  auto r = ler_ficheiro_binario(caminho);
  return r ? codificar_base64(r->vista()) : "erro: " + r.erro();
}

// The suffix is appended to the whole name rather than replacing the extension: "relatorio.pdf"
// gives "relatorio.pdf.tmp", not "relatorio.tmp". A dot inside a folder name such as "b.c" is left
// untouched.
TEST(CaminhoComSufixo, AcrescentaAoTextoInteiro) {
  EXPECT_EQ(caminho_com_sufixo("relatorio.pdf", ".tmp"), fs::path("relatorio.pdf.tmp"));
  EXPECT_EQ(caminho_com_sufixo("/a/b.c/x", ".bak"), fs::path("/a/b.c/x.bak"));
}

TEST(GravarFicheiroBinario, TresGravacoesGuardamSempreAAnteriorNoBak) {
  PastaTemporaria pasta;
  const auto destino = pasta / "sub" / "doc.pdf";
  ASSERT_TRUE(gravar(destino, "um").ok());
  // The first save into a folder that did not exist creates "sub". It leaves no ".bak" because
  // there was no earlier content, and it leaves no ".tmp".
  EXPECT_EQ(teste::nomes_em(pasta / "sub"), std::vector<std::string>{"doc.pdf"});

  ASSERT_TRUE(gravar(destino, "dois").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "dois");
  // From the second save on, the content being replaced moves to the ".bak". The third save then
  // shows that the ".bak" holds only the one generation before the current content.
  EXPECT_EQ(teste::ler_ficheiro(pasta / "sub" / "doc.pdf.bak"), "um");

  ASSERT_TRUE(gravar(destino, "três").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "três");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "sub" / "doc.pdf.bak"), "dois");
  EXPECT_EQ(teste::nomes_em(pasta / "sub"), (std::vector<std::string>{"doc.pdf", "doc.pdf.bak"}));
}

TEST(GravarFicheiroBinario, Base64InvalidoCriaAPastaENaoEscreveNada) {
  PastaTemporaria pasta;
  const auto destino = pasta / "nova" / "funda" / "doc.pdf";
  auto r = gravar_ficheiro_binario(destino.string(), ConteudoRecebido::de_base64("não é base64"));
  ASSERT_FALSE(r.ok());
  // rfind with position 0 only matches at the start, so this checks that the error text begins
  // with the prefix, whatever follows it.
  EXPECT_EQ(r.erro().rfind("Base64 inválido: ", 0), 0u) << r.erro();
  // The folders exist although decoding failed, so they are created before the content is decoded,
  // and yet no file of any kind is left in them.
  EXPECT_TRUE(fs::is_directory(pasta / "nova" / "funda"));
  EXPECT_TRUE(teste::nomes_em(pasta / "nova" / "funda").empty());
}

TEST(GravarFicheiroBinario, NomeSimplesEscreveNaPastaAtualSemCriarPastas) {
  PastaTemporaria pasta;
  const auto anterior = fs::current_path();
  fs::current_path(pasta.caminho());
  auto r =
      gravar_ficheiro_binario("simples.bin", ConteudoRecebido::de_base64(codificar_base64("abc")));
  // The working folder is restored before the ASSERT, because a failing ASSERT returns from the
  // test and would otherwise leave the whole process in the temporary folder.
  fs::current_path(anterior);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"simples.bin"});
}

// Faults injected into the save's system calls: the target always keeps its old content, and
// no temporary is left behind.
class GravarComFalha : public ::testing::TestWithParam<platform::OperacaoFicheiro> {};

TEST_P(GravarComFalha, OFicheiroAntigoFicaIntacto) {
  PastaTemporaria pasta;
  const auto destino = pasta / "doc.pdf";
  teste::escrever_ficheiro(destino, "antigo");
  // FalhaFicheiros lives only inside the lambda, so the injected fault is gone before the checks
  // read the files back. EIO answers with its strerror text, "Input/output error".
  const auto r = [&] {
    teste::FalhaFicheiros falha(GetParam(), EIO);
    return gravar(destino, "novo");
  }();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Input/output error");
  EXPECT_EQ(teste::ler_ficheiro(destino), "antigo");
  EXPECT_FALSE(fs::exists(pasta / "doc.pdf.tmp"));
}

// One instance per operation of the save: create, write, sync, close and rename. Each of them must
// leave the target as it was and no ".tmp" behind.
INSTANTIATE_TEST_SUITE_P(Operacoes, GravarComFalha,
                         ::testing::Values(platform::OperacaoFicheiro::criar,
                                           platform::OperacaoFicheiro::escrever,
                                           platform::OperacaoFicheiro::sincronizar,
                                           platform::OperacaoFicheiro::fechar,
                                           platform::OperacaoFicheiro::renomear));

// The copy of the old content cannot be made: nothing is replaced and the ".tmp" goes.
TEST(GravarFicheiroBinario, CopiaBakQueFalhaNaoDeixaOTmp) {
  PastaTemporaria pasta;
  const auto destino = pasta / "doc.pdf";
  teste::escrever_ficheiro(destino, "antigo");
  // A folder holding the ".bak" name makes the copy of the old content fail. The listing then
  // shows that the ".tmp" was removed and the folder kept.
  fs::create_directory(pasta / "doc.pdf.bak");
  auto r = gravar(destino, "novo");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "antigo");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), (std::vector<std::string>{"doc.pdf", "doc.pdf.bak"}));
}

// The ".bak" is a new file each time: whatever had its name is replaced, never written
// through, so a file elsewhere that a link or a second name reaches keeps its content.
TEST(GravarFicheiroBinario, BakSubstituiOQueTinhaONomeSemEscreverNoutroFicheiro) {
  struct Caso {
    const char* nome;
    // The preparation lambdas capture nothing, so they convert to this plain function pointer.
    void (*preparar)(const fs::path& bak, const fs::path& outro);
  };
  const Caso casos[] = {
      {"ligação a outro ficheiro",
       [](const fs::path& bak, const fs::path& outro) { fs::create_symlink(outro, bak); }},
      {"ligação pendente",
       [](const fs::path& bak, const fs::path& outro) {
         // Removing the target before linking to it leaves the ".bak" name as a link to nothing.
         fs::remove(outro);
         fs::create_symlink(outro, bak);
       }},
      {"segundo nome de outro ficheiro",
       [](const fs::path& bak, const fs::path& outro) { fs::create_hard_link(outro, bak); }},
      {"fifo",
       [](const fs::path& bak, const fs::path&) { ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0); }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    PastaTemporaria fora;
    const auto destino = pasta / "doc.pdf";
    const auto outro = fora / "importante.txt";
    teste::escrever_ficheiro(outro, "não mexer");
    teste::escrever_ficheiro(destino, "antigo");
    // The unusual mode 0640 lets the check below show that the ".bak" carries the target's
    // permissions.
    ASSERT_EQ(::chmod(destino.c_str(), 0640), 0);
    caso.preparar(pasta / "doc.pdf.bak", outro);

    ASSERT_TRUE(gravar(destino, "novo").ok());
    EXPECT_EQ(teste::ler_ficheiro(destino), "novo");
    // symlink_status does not follow links, so a regular file here means the name itself was
    // replaced rather than written through.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pasta / "doc.pdf.bak")));
    EXPECT_EQ(teste::ler_ficheiro(pasta / "doc.pdf.bak"), "antigo");
    struct stat info {};
    ASSERT_EQ(::stat((pasta / "doc.pdf.bak").c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // In the dangling-link case the other file does not exist. The check is then that the save did
    // not create it through the link, leaving "fora" empty.
    if (fs::exists(outro)) {
      EXPECT_EQ(teste::ler_ficheiro(outro), "não mexer");
    } else {
      EXPECT_TRUE(teste::nomes_em(fora.caminho()).empty());
    }
  }
}

// Who may read the file does not change with its content.
TEST(GravarFicheiroBinario, OFicheiroGuardaAsPermissoes) {
  PastaTemporaria pasta;
  const auto destino = pasta / "doc.pdf";
  // Each round restores "antigo" and sets the mode first, so every mode is checked against a save
  // of its own.
  for (const mode_t modo : {0600, 0640, 0604}) {
    SCOPED_TRACE(modo);
    teste::escrever_ficheiro(destino, "antigo");
    ASSERT_EQ(::chmod(destino.c_str(), modo), 0);
    ASSERT_TRUE(gravar(destino, "novo").ok());
    struct stat info {};
    ASSERT_EQ(::stat(destino.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, modo);
  }
}

// A rename would turn a named pipe into a regular file and answer success.
TEST(GravarFicheiroBinario, DestinoQueNaoEFicheiroNemLigacaoERecusado) {
  PastaTemporaria pasta;
  const auto fifo = pasta / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO is refused with the EINVAL text, and the checks that follow show that it is still a
  // FIFO and that nothing was added beside it.
  EXPECT_EQ(gravar(fifo, "novo").erro(), "Invalid argument");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"fifo"});
}

// A ".tmp" left by an earlier save takes the new content; one that another save is writing
// stays as it is, and this save writes beside it under the next free name.
TEST(GravarFicheiroBinario, TmpDeixadoOuEmEscrita) {
  PastaTemporaria pasta;
  const auto destino = pasta / "doc.pdf";
  const auto tmp = pasta / "doc.pdf.tmp";
  teste::escrever_ficheiro(tmp, "de uma gravação que falhou");
  // A stale ".tmp" does not block the save, and after it only "doc.pdf" remains.
  ASSERT_TRUE(gravar(destino, "um").ok());
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"doc.pdf"});

  // While em_escrita is alive the ".tmp" counts as being written by another save, so this save
  // must use another name. The final listing shows that name is gone once the save ends.
  teste::FicheiroEmEscrita em_escrita(tmp, "de outra gravação");
  ASSERT_TRUE(gravar(destino, "dois").ok());
  EXPECT_EQ(teste::ler_ficheiro(tmp), "de outra gravação");
  EXPECT_EQ(teste::ler_ficheiro(destino), "dois");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "doc.pdf.bak"), "um");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()),
            (std::vector<std::string>{"doc.pdf", "doc.pdf.bak", "doc.pdf.tmp"}));
}

TEST(GravarFicheiroBinario, CaminhoComByteNuloEhRecusado) {
  PastaTemporaria pasta;
  // The string is the path, a NUL byte, then ".txt". A C call would see only ".../a.pdf", so
  // refusing it keeps a.pdf from being written.
  const std::string caminho = (pasta / "a.pdf").string() + std::string(1, '\0') + ".txt";
  EXPECT_EQ(gravar_ficheiro_binario(caminho, ConteudoRecebido::de_base64("YQ==")).erro(),
            "Invalid argument");
  EXPECT_TRUE(teste::nomes_em(pasta.caminho()).empty());
  EXPECT_EQ(lido_pela_pagina(caminho), "erro: Invalid argument");
  // The folder path with a trailing separator plus a NUL must answer false, not the folder's own
  // existence.
  EXPECT_FALSE(verificar_existe((pasta / "").string() + std::string(1, '\0')));
}

TEST(LerFicheiroBinario, VazioPastaEAusente) {
  PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "vazio", "");
  teste::escrever_ficheiro(pasta / "bytes", std::string("\0\xff\x01", 3));
  EXPECT_EQ(lido_pela_pagina((pasta / "vazio").string()), "");
  // The bytes 00 FF 01 split into the 6-bit groups 0, 15, 60 and 1, which encode as "AP8B".
  EXPECT_EQ(lido_pela_pagina((pasta / "bytes").string()), "AP8B");
  EXPECT_EQ(lido_pela_pagina(pasta.caminho().string()), "erro: Is a directory");
  EXPECT_EQ(lido_pela_pagina((pasta / "nada").string()), "erro: No such file or directory");
}

// The answer is the file's bytes in a block sealed against any change, so the framework may
// hand it to another process.
TEST(LerFicheiroBinario, BlocoSeladoComOsBytesDoFicheiro) {
  PastaTemporaria pasta;
  std::string conteudo(300000, '\0');
  // The i*7 % 251 pattern gives neighbouring bytes distinct values, so a misplaced or missing
  // chunk fails the comparison.
  for (std::size_t i = 0; i < conteudo.size(); ++i) conteudo[i] = static_cast<char>(i * 7 % 251);
  teste::escrever_ficheiro(pasta / "grande.bin", conteudo);
  auto r = ler_ficheiro_binario((pasta / "grande.bin").string());
  ASSERT_TRUE(r) << r.erro();
  EXPECT_EQ(r->vista(), conteudo);
  constexpr int kTodos = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
  // Only the four seals are masked in, so other seals the block may carry do not affect the check.
  EXPECT_EQ(fcntl(r->descritor(), F_GET_SEALS) & kTodos, kTodos);
}

TEST(VerificarExiste, FicheirosPastasEAusentes) {
  PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "f", "x");
  EXPECT_TRUE(verificar_existe((pasta / "f").string()));
  EXPECT_TRUE(verificar_existe(pasta.caminho().string()));
  EXPECT_FALSE(verificar_existe(""));
  EXPECT_FALSE(verificar_existe((pasta / "nada").string()));
  // A path that goes through a regular file as if it were a folder answers false, as do the empty
  // string and a missing name.
  EXPECT_FALSE(verificar_existe((pasta / "f" / "dentro").string()));
}

TEST(CriarDiretorio, AncestraisEPastaExistente) {
  PastaTemporaria pasta;
  const auto funda = pasta / "a" / "b" / "c";
  ASSERT_TRUE(criar_diretorio(funda.string()).ok());
  EXPECT_TRUE(fs::is_directory(funda));
  // Creating a folder that already exists succeeds, while creating one under a regular file fails.
  EXPECT_TRUE(criar_diretorio(funda.string()).ok());
  teste::escrever_ficheiro(pasta / "ficheiro", "x");
  EXPECT_FALSE(criar_diretorio((pasta / "ficheiro" / "sub").string()).ok());
}

}  // namespace
}  // namespace zavel::shell
