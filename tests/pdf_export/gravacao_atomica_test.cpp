/*
 * Tests `gravar_pdf_atomico` and `caminho_temporario_exportacao`. A PDF is serialised into a
 * temporary file in the destination's folder and then moved over the destination. On every
 * failure, cancel or kill, the destination stays either as it was or complete and new. The fixture
 * builds a two-page document, keeps the exact bytes a save must produce, and fills `saida.pdf`
 * with old content, so each test can tell the old destination from the new one. Failures come from
 * `teste::FalhaFicheiros`, from `teste::morrer_no_ficheiro` in a child process, or from a hook set
 * with `platform::definir_gancho_ficheiros`, which `TearDown` clears. Almost every test ends by
 * listing the folder with `nomes_em` to show which temporaries remain.
 */
#include "pdf_export/gravacao_atomica.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <thread>
#include <utility>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "apoio/processo_filho.hpp"
#include "comum/contadores.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf_export/documento_teste.hpp"
#include "pdf_export/limpeza_exportacao.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;
using platform::OperacaoFicheiro;
using teste::ler_ficheiro;
using teste::nomes_em;

// Folder listing after a save that leaves nothing behind: only the destination that SetUp wrote.
const std::vector<std::string> kSoSaida{"saida.pdf"};

class GravacaoAtomica : public testing::Test {
 protected:
  // `novo_` is the reference for every successful save, so these tests require
  // `gravar_pdf_atomico` to write byte for byte what `gravar_pdf_em_bytes` returns for the same
  // document and version.
  void SetUp() override {
    documento_ = teste::documento_de_teste(2, "0 0 m 30 30 l S");
    // Every export declares PDF 1.7 in its header.
    auto bytes = pdf::gravar_pdf_em_bytes(*documento_, pdf::VERSAO_PDF_PDFA);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    novo_ = *bytes;
    teste::escrever_ficheiro(saida_, "conteúdo anterior");
  }
  // Resets the file hook to none, so a hook installed during one test cannot reach the next.
  void TearDown() override { platform::definir_gancho_ficheiros(nullptr); }

  // Each call takes a fresh temporary name, which also advances `CONTADOR_EXPORTACOES` by one, and
  // passes the fixture's shared cancel flag.
  Resultado<void> gravar(const fs::path& saida) {
    return gravar_pdf_atomico(caminho_temporario_exportacao(saida), *documento_, cancelado_, saida);
  }

  teste::PastaTemporaria pasta_;
  fs::path saida_ = pasta_ / "saida.pdf";
  std::unique_ptr<QPDF> documento_;
  std::string novo_;
  // Tests set this to true before calling `gravar` to make the save stop before the move.
  std::atomic<bool> cancelado_{false};
};

// The temporary goes in the destination's parent folder and is named after the process id and the
// counter value read before the call. A bare name such as "saida.pdf" has an empty parent, so the
// temporary is also a bare name resolved in the current folder. An empty path and "/" both fall
// back to ".".
TEST(CaminhoTemporario, NomeComPidEContadorNaPastaDoDestino) {
  struct Caso {
    fs::path saida;
    fs::path pasta;
  };
  const std::string pid = std::to_string(::getpid());
  for (const auto& caso : {Caso{"/srv/dados/saida.pdf", "/srv/dados"}, Caso{"saida.pdf", ""},
                           Caso{"a/b.pdf", "a"}, Caso{"", "."}, Caso{"/", "."}}) {
    // Read just before each call, because earlier calls in this process have already advanced the
    // counter.
    const auto n = CONTADOR_EXPORTACOES.load();
    const auto temporario = caminho_temporario_exportacao(caso.saida);
    EXPECT_EQ(temporario.parent_path(), caso.pasta) << caso.saida;
    EXPECT_EQ(temporario.filename().string(),
              ".zaveldor-tmp-" + pid + "-" + std::to_string(n) + ".pdf");
    EXPECT_EQ(CONTADOR_EXPORTACOES.load(), n + 1);
  }
}

// Besides equal bytes, this checks the file's structure. It must start with a header, use a
// cross-reference stream (/Type /XRef) and no classic xref table, keep startxref, end in %%EOF
// plus a newline, and pass qpdf's check.
TEST_F(GravacaoAtomica, SubstituiDestinoPorFicheiroCompletoComStreamDeReferencias) {
  auto gravado = gravar(saida_);
  ASSERT_TRUE(gravado.ok()) << gravado.erro();
  const auto escrito = ler_ficheiro(saida_);
  EXPECT_EQ(escrito, novo_);
  EXPECT_EQ(escrito.rfind("%PDF-", 0), 0u);
  EXPECT_NE(escrito.find("/Type /XRef"), std::string::npos);
  EXPECT_EQ(escrito.find("\nxref\n"), std::string::npos);
  EXPECT_NE(escrito.find("\nstartxref\n"), std::string::npos);
  EXPECT_EQ(escrito.substr(escrito.size() - 6), "%%EOF\n");
  EXPECT_EQ(teste::problemas_qpdf(saida_), "");
  EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
}

// The temporary is a bare name here, so both it and the destination resolve in the changed current
// folder. The folder is restored before the first ASSERT, which could otherwise return early and
// leave the process in the test folder.
TEST_F(GravacaoAtomica, DestinoNovoEmNomeSimplesVaiParaAPastaAtual) {
  fs::remove(saida_);
  const auto anterior = fs::current_path();
  fs::current_path(pasta_.caminho());
  const auto temporario = caminho_temporario_exportacao("saida.pdf");
  auto gravado = gravar_pdf_atomico(temporario, *documento_, cancelado_, "saida.pdf");
  fs::current_path(anterior);
  ASSERT_TRUE(gravado.ok()) << gravado.erro();
  EXPECT_EQ(temporario.parent_path(), "");
  EXPECT_EQ(ler_ficheiro(saida_), novo_);
  EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
}

// The flag is already set when the save starts. The call fails with the cancel text, the old
// content stays, and the listing shows the temporary was removed.
TEST_F(GravacaoAtomica, CancelarAntesDeMoverDeixaDestinoERemoveTemporario) {
  cancelado_ = true;
  auto gravado = gravar(saida_);
  ASSERT_FALSE(gravado.ok());
  EXPECT_EQ(gravado.erro(), "Exportação cancelada");
  EXPECT_EQ(ler_ficheiro(saida_), "conteúdo anterior");
  EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
}

// A missing parent folder fails at creating the temporary, with the system's error text after the
// prefix. No file appears anywhere in the test folder.
TEST_F(GravacaoAtomica, PastaDeDestinoInexistente) {
  auto gravado = gravar(pasta_ / "nao-existe" / "saida.pdf");
  ASSERT_FALSE(gravado.ok());
  EXPECT_EQ(gravado.erro(), "Não foi possível criar o temporário PDF: No such file or directory");
  EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
}

// Tests run as root, for whom permissions do not stop a rename; a folder in the
// destination's place is something no one can replace with a file.
TEST_F(GravacaoAtomica, DestinoQueNaoPodeSerSubstituido) {
  const auto destino = pasta_ / "uma-pasta";
  fs::create_directory(destino);
  teste::escrever_ficheiro(destino / "dentro.txt", "fica");
  auto gravado = gravar(destino);
  ASSERT_FALSE(gravado.ok());
  EXPECT_EQ(gravado.erro(), "Não foi possível substituir o destino: Is a directory");
  // The failed replacement leaves the folder and its contents untouched.
  EXPECT_EQ(ler_ficheiro(destino / "dentro.txt"), "fica");
  EXPECT_EQ(nomes_em(pasta_.caminho()), (std::vector<std::string>{"saida.pdf", "uma-pasta"}));
}

// A file that already has the temporary's name belongs to someone else (a save of another
// process with the same id, alive or killed): it is neither opened nor removed, and the save
// takes the next free name.
TEST_F(GravacaoAtomica, TemporarioQueJaExisteNaoEApagadoNemImpedeAGravacao) {
  // The first name is the one given to the save. The second is the name the counter would hand out
  // next. Both are taken by foreign files, so the save must get past two occupied names.
  const auto temporario = caminho_temporario_exportacao(saida_);
  const auto seguinte = pasta_ / (".zaveldor-tmp-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(CONTADOR_EXPORTACOES.load()) + ".pdf");
  teste::escrever_ficheiro(temporario, "alheio");
  teste::escrever_ficheiro(seguinte, "alheio também");
  auto gravado = gravar_pdf_atomico(temporario, *documento_, cancelado_, saida_);
  ASSERT_TRUE(gravado.ok()) << gravado.erro();
  EXPECT_EQ(ler_ficheiro(temporario), "alheio");
  EXPECT_EQ(ler_ficheiro(seguinte), "alheio também");
  EXPECT_EQ(ler_ficheiro(saida_), novo_);
  // Three entries: the destination and the two foreign files. The save's own temporary was moved
  // onto the destination.
  EXPECT_EQ(nomes_em(pasta_.caminho()).size(), 3u);
}

// A rename would turn a named pipe into a regular file and answer success.
TEST_F(GravacaoAtomica, DestinoQueNaoEFicheiroNemLigacaoERecusadoAntesDeEscrever) {
  const auto fifo = pasta_ / "fifo.pdf";
  // Puts a named pipe with mode 0600 where the destination would be.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto gravado = gravar(fifo);
  ASSERT_FALSE(gravado.ok());
  EXPECT_EQ(gravado.erro(), "Não foi possível substituir o destino: Invalid argument");
  // `symlink_status` reads the entry itself without following links. The pipe is still a pipe, and
  // the listing shows that no temporary was left.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(nomes_em(pasta_.caminho()), (std::vector<std::string>{"fifo.pdf", "saida.pdf"}));
}

// A stream whose data cannot be read makes serialisation fail partway. The destination keeps its
// old content and the temporary is removed.
TEST_F(GravacaoAtomica, DocumentoQueNaoSeSerializa) {
  documento_->getRoot().replaceKey("/ZavelDados",
                                   teste::stream_ilegivel(*documento_, "fonte indisponível"));
  auto gravado = gravar(saida_);
  ASSERT_FALSE(gravado.ok());
  // The writer's own text follows the prefix.
  EXPECT_THAT(gravado.erro(), testing::StartsWith("Não foi possível serializar o PDF: "));
  EXPECT_THAT(gravado.erro(), testing::EndsWith("fonte indisponível"));
  EXPECT_EQ(ler_ficheiro(saida_), "conteúdo anterior");
  EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
}

// Each row injects one errno at one file operation. A failure at close is reported with the same
// sync message. Only a failure of the folder sync comes after the move, so it is the only row that
// leaves the new file in place.
TEST_F(GravacaoAtomica, FalhasDoSistema) {
  struct Caso {
    OperacaoFicheiro operacao;
    int erro;
    std::string mensagem;
    bool destino_substituido;
  };
  const Caso casos[] = {
      {OperacaoFicheiro::criar, EACCES,
       "Não foi possível criar o temporário PDF: Permission denied", false},
      {OperacaoFicheiro::escrever, ENOSPC,
       "Não foi possível serializar o PDF: No space left on device", false},
      {OperacaoFicheiro::sincronizar, EIO, "Não foi possível sincronizar o PDF: Input/output error",
       false},
      {OperacaoFicheiro::fechar, EIO, "Não foi possível sincronizar o PDF: Input/output error",
       false},
      {OperacaoFicheiro::renomear, EACCES,
       "Não foi possível substituir o destino: Permission denied", false},
      // The move happened but may not be durable: reported, though the new file is in place.
      {OperacaoFicheiro::sincronizar_pasta, EIO,
       "Não foi possível substituir o destino: Input/output error", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    // Rewritten every round because the folder-sync row leaves the new file as the destination.
    teste::escrever_ficheiro(saida_, "conteúdo anterior");
    const auto gravado = [&] {
      // The injector is destroyed when the lambda returns, before the checks below read the files.
      teste::FalhaFicheiros falha(caso.operacao, caso.erro);
      return gravar(saida_);
    }();
    ASSERT_FALSE(gravado.ok());
    EXPECT_EQ(gravado.erro(), caso.mensagem);
    EXPECT_EQ(ler_ficheiro(saida_), caso.destino_substituido ? novo_ : "conteúdo anterior");
    EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
  }
}

// Jobs save side by side, into one folder too: each save has its own temporary.
TEST(GravacaoAtomicaEmParalelo, SalvamentosNaMesmaPastaNaoSeCruzam) {
  // Four documents with 1 to 4 pages. Each thread saves its own document to its own name in one
  // shared folder.
  teste::PastaTemporaria pasta;
  constexpr int kSalvamentos = 4;
  std::vector<std::unique_ptr<QPDF>> documentos;
  for (int i = 0; i < kSalvamentos; ++i) {
    documentos.push_back(teste::documento_de_teste(i + 1, "0 0 m 9 9 l S"));
  }
  std::atomic<bool> cancelado{false};
  std::vector<std::string> erros(kSalvamentos);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSalvamentos; ++i) {
    threads.emplace_back([&, i] {
      const auto saida = pasta / ("saida" + std::to_string(i) + ".pdf");
      auto gravado = gravar_pdf_atomico(caminho_temporario_exportacao(saida), *documentos[i],
                                        cancelado, saida);
      // Each thread writes only its own slot, so the vector needs no lock. An empty string means
      // success.
      if (!gravado) erros[i] = gravado.erro();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(erros, std::vector<std::string>(kSalvamentos));
  EXPECT_EQ(nomes_em(pasta.caminho()),
            (std::vector<std::string>{"saida0.pdf", "saida1.pdf", "saida2.pdf", "saida3.pdf"}));
  // Only the fourth document has four pages, so this shows that the file saved by thread 3 holds
  // its own document and not another thread's.
  const auto info = teste::executar("pdfinfo '" + (pasta / "saida3.pdf").string() + "'");
  EXPECT_THAT(info.texto, testing::ContainsRegex("Pages: +4\n"));
}

// Each message builder puts the system's text after a fixed prefix.
TEST(MensagensGravacao, TextoDoErroAposOPrefixo) {
  EXPECT_EQ(erro_criar_pasta_destino(std::make_error_code(std::errc::permission_denied)),
            "Não foi possível criar a pasta de destino: Permission denied");
  EXPECT_EQ(erro_consultar_pdf_final(std::make_error_code(std::errc::no_such_file_or_directory)),
            "Não foi possível consultar o PDF final: No such file or directory");
  EXPECT_EQ(erro_substituir_destino("Is a directory"),
            "Não foi possível substituir o destino: Is a directory");
}

// A save killed at any point leaves the destination as it was or complete and new.

TEST_F(GravacaoAtomica, InterrupcaoNuncaEstragaODestino) {
  // More than one write block, so a kill can land between two writes.
  std::mt19937 aleatorio(7);
  // 3 << 19 is 1572864 random bytes from the fixed seed 7, which compression cannot shrink, so the
  // temporary takes more than one write.
  std::string dados(3 << 19, '\0');
  for (auto& c : dados) c = static_cast<char>(aleatorio());
  documento_->getRoot().replaceKey("/ZavelDados", teste::nova_stream(*documento_, dados));
  auto bytes = pdf::gravar_pdf_em_bytes(*documento_, pdf::VERSAO_PDF_PDFA);
  ASSERT_TRUE(bytes.ok());
  novo_ = *bytes;

  // Each point gives the file operation, which occurrence of it kills the child, and whether the
  // destination must already be the new file at that moment.
  struct Ponto {
    OperacaoFicheiro operacao;
    int ocorrencia;
    bool destino_novo;
  };
  const Ponto pontos[] = {
      {OperacaoFicheiro::criar, 1, false},
      {OperacaoFicheiro::escrever, 1, false},
      {OperacaoFicheiro::escrever, 2, false},
      {OperacaoFicheiro::sincronizar, 1, false},
      {OperacaoFicheiro::fechar, 1, false},
      {OperacaoFicheiro::renomear, 1, false},
      {OperacaoFicheiro::sincronizar_pasta, 1, true},
  };
  for (const auto& ponto : pontos) {
    // Labels the point as the operation's integer value times ten plus the occurrence. For
    // example, an operation with value 1 at occurrence 2 prints 12.
    SCOPED_TRACE(static_cast<int>(ponto.operacao) * 10 + ponto.ocorrencia);
    const std::string anterior = "anterior " + std::to_string(ponto.ocorrencia);
    teste::escrever_ficheiro(saida_, anterior);
    // The name is taken before the child runs, so the parent knows which temporary the child would
    // leave.
    const auto temporario = caminho_temporario_exportacao(saida_);
    // The child arms its own death at the chosen operation and then saves. The result must be a
    // kill, never a normal return.
    const auto fim = teste::correr_num_filho([&] {
      teste::morrer_no_ficheiro(ponto.operacao, ponto.ocorrencia);
      return gravar_pdf_atomico(temporario, *documento_, cancelado_, saida_).ok();
    });
    ASSERT_EQ(fim, teste::FimFilho::morto);
    EXPECT_EQ(ler_ficheiro(saida_), ponto.destino_novo ? novo_ : anterior);
    // A temporary cut short stays for the job's clean-up; it is never the destination.
    // A temporary left by the kill stays for the job's clean-up; killed between two writes
    // it is cut short.
    if (ponto.operacao == OperacaoFicheiro::escrever && ponto.ocorrencia == 2) {
      // Killed between the first and second write, the temporary holds some bytes but not the
      // whole file.
      EXPECT_GT(fs::file_size(temporario), 0u);
      EXPECT_LT(fs::file_size(temporario), novo_.size());
    }
    // Removed here so that the listing after the next save holds only the destination.
    fs::remove(temporario);

    // The next save after an interrupted one completes and leaves nothing behind.
    auto gravado = gravar(saida_);
    ASSERT_TRUE(gravado.ok()) << gravado.erro();
    EXPECT_EQ(ler_ficheiro(saida_), novo_);
    EXPECT_EQ(nomes_em(pasta_.caminho()), kSoSaida);
  }
  EXPECT_EQ(teste::problemas_qpdf(saida_), "");
}

// Two processes exporting into one folder (two windows of the program, or the program and a
// batch tool): one's clean-up runs while the other's save writes its temporary, which the
// clean-up must tell from one left behind.
int escrita_comecou = -1;
// The hook receives only the operation, so the pipe ends reach it through these globals. A value
// of -1 means not armed.
int pode_continuar = -1;

// On the first write it tells the parent through one pipe and then blocks reading the other until
// the parent answers. `std::exchange` disarms it, so later writes pass straight through. It
// returns 0 in every case, and the child's save is expected to succeed.
int parar_na_primeira_escrita(OperacaoFicheiro operacao) {
  if (operacao == OperacaoFicheiro::escrever && escrita_comecou >= 0) {
    char c = 'e';
    (void)!::write(std::exchange(escrita_comecou, -1), &c, 1);
    (void)!::read(pode_continuar, &c, 1);
  }
  return 0;
}

TEST(GravacaoAtomicaEntreProcessos, LimpezaDeOutroProcessoNaoApagaOTemporarioEmEscrita) {
  teste::PastaTemporaria pasta;
  const auto saida = pasta / "de-outro-processo.pdf";
  auto documento = teste::documento_de_teste(1, "0 0 m 9 9 l S");
  int comecou[2];
  int continuar[2];
  ASSERT_EQ(::pipe(comecou), 0);
  ASSERT_EQ(::pipe(continuar), 0);
  // The child installs the hook, saves, and exits with `_exit`: 0 on success, 1 on failure.
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    escrita_comecou = comecou[1];
    pode_continuar = continuar[0];
    platform::definir_gancho_ficheiros(&parar_na_primeira_escrita);
    std::atomic<bool> cancelado{false};
    ::_exit(
        gravar_pdf_atomico(caminho_temporario_exportacao(saida), *documento, cancelado, saida).ok()
            ? 0
            : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(comecou[0], &c, 1), 1);  // the other process is writing its temporary
  // At this moment the folder holds only the child's temporary, since the destination does not
  // exist yet.
  ASSERT_EQ(nomes_em(pasta.caminho()).size(), 1u);
  // This manifest names other files, so this process's clean-up has nothing of its own to remove.
  // The only thing it could delete is the other process's temporary, and the test expects it to
  // return empty.
  Manifesto deste_processo;
  deste_processo.saida = (pasta / "outra.pdf").string();
  deste_processo.paginasBase = (pasta / "base.pdf").string();
  EXPECT_TRUE(limpar_exportacao({deste_processo}).empty());
  // Lets the blocked child continue writing and finish its save.
  ASSERT_EQ(::write(continuar[1], &c, 1), 1);
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  for (int fd : {comecou[0], comecou[1], continuar[0], continuar[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  // The child's temporary became the destination, and the clean-up did not remove it while it was
  // being written.
  EXPECT_EQ(nomes_em(pasta.caminho()), std::vector<std::string>{"de-outro-processo.pdf"});
  EXPECT_EQ(teste::problemas_qpdf(saida), "");

  // Once its process is gone, a temporary left behind is swept.
  teste::escrever_ficheiro(pasta / ".zaveldor-tmp-1-1.pdf", "de um processo morto");
  EXPECT_TRUE(limpar_exportacao({deste_processo}).empty());
  EXPECT_EQ(nomes_em(pasta.caminho()), std::vector<std::string>{"de-outro-processo.pdf"});
}

}  // namespace
}  // namespace zavel::pdf_export
