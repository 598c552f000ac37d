#include "pdf_export/limpeza_exportacao.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "pdf_export/apoio_tarefas.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;
using teste::criar_ficheiro;
using teste::manifesto;
using teste::PastaTemporaria;

TEST(LimpezaExportacao, EntradasSemRepetirNemSaidas) {
  const std::vector<Manifesto> ms = {
      manifesto("C:\\out\\a.pdf", "C:\\in\\base.pdf", {"C:/in/ext.pdf", "C:\\out/a.pdf"}),
      manifesto("C:/out/b.pdf", "C:/in//base.pdf", {"C:\\in\\ext.pdf", "C:\\out\\b.pdf\\"})};
  EXPECT_EQ(entradas_da_exportacao(ms),
            (std::vector<std::string>{"C:\\in\\base.pdf", "C:/in/ext.pdf"}));
  EXPECT_EQ(pastas_da_exportacao(entradas_da_exportacao(ms), ms),
            (std::vector<std::string>{"C:\\in", "C:\\out"}));
  // A bare file name has no folder to search.
  const std::vector<Manifesto> soltos = {manifesto("a.pdf", "b.pdf")};
  EXPECT_TRUE(pastas_da_exportacao(entradas_da_exportacao(soltos), soltos).empty());
}

TEST(LimpezaExportacao, RemoveEntradasETemporariosDasPastas) {
  PastaTemporaria entrada, saida;
  criar_ficheiro(entrada / "base.pdf");
  criar_ficheiro(entrada / "ext.pdf");
  criar_ficheiro(entrada / ".zaveldor-tmp-1-1.pdf");
  criar_ficheiro(entrada / ".zaveldor-tmp-");  // the prefix alone is still a temporary name
  criar_ficheiro(saida / ".zaveldor-tmp-1-2.pdf");
  criar_ficheiro(saida / ".zaveldor-tmp-saida.pdf");  // the job's own output
  criar_ficheiro(entrada / "x.zaveldor-tmp-1.pdf");
  criar_ficheiro(entrada / ".zaveldor-tmp");
  fs::create_directory(entrada / ".zaveldor-tmp-pasta");
  fs::create_symlink(entrada / "x.zaveldor-tmp-1.pdf", entrada / ".zaveldor-tmp-ligacao");
  fs::create_directory(entrada / "pasta.pdf");  // an input that is a folder is not removed

  const std::vector<Manifesto> ms = {
      manifesto(saida / ".zaveldor-tmp-saida.pdf", entrada / "base.pdf",
                {entrada / "ext.pdf", entrada / "pasta.pdf", entrada / "falta.pdf"})};
  EXPECT_TRUE(limpar_exportacao(ms).empty());

  for (const char* removido : {"base.pdf", "ext.pdf", ".zaveldor-tmp-1-1.pdf", ".zaveldor-tmp-"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(entrada / removido))) << removido;
  }
  EXPECT_FALSE(fs::exists(saida / ".zaveldor-tmp-1-2.pdf"));
  for (const char* fica : {"x.zaveldor-tmp-1.pdf", ".zaveldor-tmp", ".zaveldor-tmp-pasta",
                           ".zaveldor-tmp-ligacao", "pasta.pdf"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(entrada / fica))) << fica;
  }
  EXPECT_TRUE(fs::exists(saida / ".zaveldor-tmp-saida.pdf"));
}

TEST(LimpezaExportacao, TemporarioDeOutraTarefaEmCursoFica) {
  PastaTemporaria pasta;
  const std::string em_escrita = pasta / ".zaveldor-tmp-77-5.pdf";
  const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", pasta / "base.pdf")};
  {
    // A save holds its temporary locked while it writes it, from whichever process.
    zavel::teste::FicheiroEmEscrita guarda(em_escrita, "");
    EXPECT_TRUE(limpar_exportacao(ms).empty());
    EXPECT_TRUE(fs::exists(em_escrita));
  }
  EXPECT_TRUE(limpar_exportacao(ms).empty());
  EXPECT_FALSE(fs::exists(em_escrita));
}

TEST(LimpezaExportacao, EntradaQueTambemESaidaFica) {
  PastaTemporaria pasta;
  criar_ficheiro(pasta / "out.pdf");
  // Another spelling of the same path: repeated and trailing separators.
  const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf",
                                               pasta.caminho().string() + "//out.pdf/",
                                               {pasta.caminho().string() + "/./out.pdf"})};
  EXPECT_TRUE(limpar_exportacao(ms).empty());
  EXPECT_TRUE(fs::exists(pasta / "out.pdf"));
}

// The job's output reached by another spelling: as its base file, as an external page's file,
// or as a temporary-looking name that the sweep of the other spelling's folder finds. The
// output stays in every case, while the clean-up still removes the job's other input and a
// dead temporary.
TEST(LimpezaExportacao, SaidaEscritaDeOutraFormaFica) {
  enum class Papel { base, externo, varrido };
  const std::pair<Papel, const char*> papeis[] = {
      {Papel::base, "base"}, {Papel::externo, "externo"}, {Papel::varrido, "varrido"}};
  for (const auto& grafias : teste::GRAFIAS_DO_MESMO_FICHEIRO) {
    for (const auto& [papel, nome_papel] : papeis) {
      SCOPED_TRACE(std::string(grafias.caso) + ", como " + nome_papel);
      teste::PastaComLigacao pasta;
      const std::string nome = papel == Papel::varrido ? ".zaveldor-tmp-doc.pdf" : "doc.pdf";
      criar_ficheiro(pasta.real() / nome);
      const std::string saida = grafias.saida(pasta, nome);
      const std::string outra = grafias.outra(pasta, nome);
      if (grafias.ligacao_fisica) fs::create_hard_link(pasta.real() / nome, outra);
      const std::string outra_entrada = (fs::path(outra).parent_path() / "outra.pdf").string();
      criar_ficheiro(outra_entrada);
      criar_ficheiro(pasta.real() / ".zaveldor-tmp-morto.pdf");

      std::vector<Manifesto> ms;
      switch (papel) {
        case Papel::base:
          ms = {manifesto(saida, outra, {outra_entrada})};
          break;
        case Papel::externo:
          ms = {manifesto(saida, outra_entrada, {outra})};
          break;
        // The other input puts the other spelling's folder into the sweep.
        case Papel::varrido:
          ms = {manifesto(saida, outra_entrada)};
          break;
      }
      EXPECT_TRUE(limpar_exportacao(ms).empty());
      EXPECT_TRUE(fs::is_regular_file(pasta.real() / nome));
      if (grafias.ligacao_fisica) {
        EXPECT_TRUE(fs::exists(outra));
      }
      EXPECT_FALSE(fs::exists(outra_entrada));
      EXPECT_FALSE(fs::exists(pasta.real() / ".zaveldor-tmp-morto.pdf"));
    }
  }
}

TEST(LimpezaExportacao, EntradaEscritaComOutroSeparadorQueESaidaFica) {
  PastaTemporaria pasta;
  // Here "\" is part of a file name, so this input is a file of its own beside the folder:
  // it must still be spared, being the same path as the output to the page's platform.
  const std::string entrada = pasta.caminho().string() + "\\out.pdf";
  criar_ficheiro(entrada);
  const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", entrada)};
  EXPECT_TRUE(limpar_exportacao(ms).empty());
  EXPECT_TRUE(fs::exists(entrada));
  fs::remove(entrada);
}

// A path holding a NUL names no file: the file named by the part before the NUL, and the
// temporaries in that part's folder, are not the job's.
TEST(LimpezaExportacao, CaminhoComNulNaoTocaNoFicheiroAntesDoNul) {
  PastaTemporaria pasta, outra;
  criar_ficheiro(pasta / "alheio.pdf");
  criar_ficheiro(outra / ".zaveldor-tmp-1-1.pdf");
  const std::string com_nul = (pasta / "alheio.pdf") + std::string(1, '\0') + "x.pdf";
  const std::string pasta_com_nul = outra.caminho().string() + std::string(1, '\0') + "/b.pdf";
  const std::vector<Manifesto> ms = {manifesto(pasta_com_nul, com_nul, {com_nul})};
  EXPECT_TRUE(entradas_da_exportacao(ms).empty());
  EXPECT_TRUE(limpar_exportacao(ms).empty());
  EXPECT_TRUE(fs::exists(pasta / "alheio.pdf"));
  EXPECT_TRUE(fs::exists(outra / ".zaveldor-tmp-1-1.pdf"));
}

TEST(LimpezaExportacao, PastaQueNaoExisteNaoDaMensagem) {
  PastaTemporaria pasta;
  const std::vector<Manifesto> ms = {
      manifesto(pasta / "nao-existe/out.pdf", pasta / "tambem-nao/base.pdf")};
  EXPECT_TRUE(limpar_exportacao(ms).empty());
}

TEST(LimpezaExportacao, PastaQueNaoSeListaDaMensagem) {
  PastaTemporaria pasta;
  criar_ficheiro(pasta / "ficheiro");
  // Its folder exists but is a file, so it cannot be listed.
  const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", pasta / "ficheiro/base.pdf")};
  EXPECT_EQ(limpar_exportacao(ms),
            std::vector<std::string>{"Não foi possível procurar temporários em " +
                                     (pasta / "ficheiro") + ": Not a directory"});
}

// The removal fails through the file layer's fault hook, so the path is also taken as root
// (whom a read-only folder does not stop). The file stays and the message names it, whether
// it was one of the job's inputs or a temporary found in the sweep.
TEST(LimpezaExportacao, RemocaoQueFalhaDaMensagem) {
  for (const char* nome : {"base.pdf", ".zaveldor-tmp-1-1.pdf"}) {
    SCOPED_TRACE(nome);
    PastaTemporaria pasta;
    criar_ficheiro(pasta / nome);
    const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", pasta / "base.pdf")};
    std::vector<std::string> mensagens;
    {
      zavel::teste::FalhaFicheiros falha(platform::OperacaoFicheiro::remover, EACCES);
      mensagens = limpar_exportacao(ms);
    }
    EXPECT_EQ(mensagens, std::vector<std::string>{"Não foi possível remover o temporário " +
                                                  (pasta / nome) + ": Permission denied"});
    EXPECT_TRUE(fs::exists(pasta / nome));
  }
}

// The system's own refusal, where permissions hold.
TEST(LimpezaExportacao, RemocaoNumaPastaSoDeLeituraDaMensagem) {
  if (::geteuid() == 0) GTEST_SKIP() << "root removes files from a read-only folder";
  PastaTemporaria pasta;
  fs::create_directory(pasta / "fechada");
  criar_ficheiro(pasta / "fechada/base.pdf");
  fs::permissions(pasta / "fechada", fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", pasta / "fechada/base.pdf")};
  const auto mensagens = limpar_exportacao(ms);
  fs::permissions(pasta / "fechada", fs::perms::owner_all);
  EXPECT_EQ(mensagens,
            std::vector<std::string>{"Não foi possível remover o temporário " +
                                     (pasta / "fechada/base.pdf") + ": Permission denied"});
}

// A file that goes between being seen and being removed (another job's clean-up takes it
// just before the removal) is no failure.
std::filesystem::path levado_por_outra_tarefa;
int outra_tarefa_leva_o_ficheiro(platform::OperacaoFicheiro operacao) {
  if (operacao == platform::OperacaoFicheiro::remover) fs::remove(levado_por_outra_tarefa);
  return 0;
}

TEST(LimpezaExportacao, FicheiroQueJaSaiuNaoDaMensagem) {
  for (const char* nome : {"base.pdf", ".zaveldor-tmp-1-1.pdf"}) {
    SCOPED_TRACE(nome);
    PastaTemporaria pasta;
    criar_ficheiro(pasta / nome);
    levado_por_outra_tarefa = pasta / nome;
    const std::vector<Manifesto> ms = {manifesto(pasta / "out.pdf", pasta / "base.pdf")};
    platform::definir_gancho_ficheiros(&outra_tarefa_leva_o_ficheiro);
    const auto mensagens = limpar_exportacao(ms);
    platform::definir_gancho_ficheiros(nullptr);
    EXPECT_TRUE(mensagens.empty());
  }
}

}  // namespace
}  // namespace zavel::pdf_export
