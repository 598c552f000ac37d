/*
 * Tests printing a page to a PDF: reading the print options from JSON, checking the options and
 * the destination path, and writing a private temporary file beside the destination that is then
 * moved into place. A fake window stands for the print job; it records the request and can fail,
 * write or answer at each step, so each test can check what the destination folder holds
 * afterwards. The fixture runs every test with the working directory set to a fresh temporary
 * folder, so relative paths land there. The last two tests check the one-shot response object
 * through which the job answers.
 */
#include "shell/impressao/imprimir_pdf.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "comum/contadores.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;
using json::Json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// ---- options ----------------------------------------------------------------------------

TEST(OpcoesImpressao, FormasDeObjetoEDeSequencia) {
  // An object may set any subset of the fields. Unknown keys such as `desconhecida` are ignored,
  // and omitted fields keep their defaults: 210 mm wide, preferirTamanhoCss true.
  auto objeto = json::ler<OpcoesImpressao>(
      Json::parse(R"({"imprimirFundos":false,"desconhecida":1,"margensMm":7.5,"alturaMm":100})"));
  ASSERT_TRUE(objeto.ok()) << objeto.erro();
  EXPECT_EQ(objeto->larguraMm, 210);
  EXPECT_EQ(objeto->alturaMm, 100);
  EXPECT_EQ(objeto->margensMm, 7.5);
  EXPECT_TRUE(objeto->preferirTamanhoCss);
  EXPECT_FALSE(objeto->imprimirFundos);

  // A sequence fills fields by position: width, height, margins, prefer CSS size, print
  // backgrounds. A two-element sequence leaves the margins at 0 and backgrounds on.
  auto a5 = json::ler<OpcoesImpressao>(Json::parse("[148, 210]"));
  ASSERT_TRUE(a5.ok()) << a5.erro();
  EXPECT_EQ(a5->larguraMm, 148);
  EXPECT_EQ(a5->alturaMm, 210);
  EXPECT_EQ(a5->margensMm, 0);
  EXPECT_TRUE(a5->imprimirFundos);

  auto completa = json::ler<OpcoesImpressao>(Json::parse("[100, 200, 5, false, false]"));
  ASSERT_TRUE(completa.ok()) << completa.erro();
  EXPECT_FALSE(completa->preferirTamanhoCss);
  EXPECT_FALSE(completa->imprimirFundos);

  // An empty sequence is accepted and yields all defaults.
  auto vazia = json::ler<OpcoesImpressao>(Json::array());
  ASSERT_TRUE(vazia.ok());
  EXPECT_EQ(vazia->larguraMm, 210);
}

TEST(OpcoesImpressao, ErrosDoLeitorNoComando) {
  // Runs the command with the given `opcoes` text and a job that fails the test if it is ever
  // started, so every case here must be refused while reading arguments. An accepted case shows as
  // "(aceite)".
  const auto erro = [](const char* opcoes) {
    auto r = comando_imprimir_para_pdf(Json{{"caminho", "/x.pdf"}, {"opcoes", Json::parse(opcoes)}},
                                       [](PedidoImpressao) -> Resultado<void> {
                                         ADD_FAILURE() << "impressão iniciada";
                                         return {};
                                       });
    return r.ok() ? std::string("(aceite)") : r.erro();
  };
  const std::string prefixo = "invalid args `opcoes` for command `imprimir_para_pdf`: ";
  EXPECT_EQ(erro(R"("A4")"),
            prefixo + R"(invalid type: string "A4", expected struct OpcoesImpressao)");
  EXPECT_EQ(erro("7"), prefixo + "invalid type: integer `7`, expected struct OpcoesImpressao");
  EXPECT_EQ(erro(R"({"larguraMm":"210"})"),
            prefixo + R"(invalid type: string "210", expected f64)");
  EXPECT_EQ(erro(R"({"imprimirFundos":1})"),
            prefixo + "invalid type: integer `1`, expected a boolean");
  // Six elements are one more than the five fields, so the length itself is rejected.
  EXPECT_THAT(erro("[1, 2, 0, true, true, 6]"), StartsWith(prefixo + "invalid length 6"));

  // Without a `caminho` key the error names that key; the empty job callable is never reached.
  auto sem_caminho = comando_imprimir_para_pdf(Json::object(), {});
  EXPECT_EQ(sem_caminho.erro(),
            "invalid args `caminho` for command `imprimir_para_pdf`: command imprimir_para_pdf "
            "missing required key caminho");
}

// ---- the body ---------------------------------------------------------------------------

// A stand-in for the window: records the request, optionally writes the temporary file where
// the print job writes it, then answers (or lets go of the slot without answering). `antes`
// runs first, as another process could meanwhile.
struct JanelaFalsa {
  // With the defaults a print succeeds: this minimal header and trailer is written, and a success
  // answer is given.
  std::optional<std::string> escrever = "%PDF-1.4\n%%EOF\n";
  // nullopt makes the fake let go of the response without giving any answer.
  std::optional<Resultado<void>> resposta = Resultado<void>{};
  // When set, starting fails with this text before `antes`, the write or the answer.
  std::optional<std::string> falha_ao_iniciar{};
  // The last request, kept after the call so tests can inspect the paths and sizes the print
  // passed.
  std::optional<PedidoImpressao> pedido{};
  std::function<void(const PedidoImpressao&)> antes{};

  IniciarImpressao iniciar() {
    // Captures `this`, so the fake must outlive the returned callable; since iniciar() is
    // non-const, it also cannot be called on a const fake.
    return [this](PedidoImpressao p) -> Resultado<void> {
      if (falha_ao_iniciar) return falha(*falha_ao_iniciar);
      if (antes) antes(p);
      // Writes through `escrita`, the path the job is given for writing, which tests compare
      // separately with the temporary name.
      if (escrever) teste::escrever_ficheiro(p.escrita, *escrever);
      if (resposta) p.resposta->responder(*resposta);
      pedido = std::move(p);
      // With no answer given, dropping this last reference leaves every holder gone, which the
      // waiting side sees as no response.
      pedido->resposta.reset();  // the job's reference goes, as on the main thread
      return {};
    };
  }
};

class ImprimirParaPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // Restoring the previous working directory in TearDown keeps later tests from running inside a
    // removed folder.
    anterior_ = fs::current_path();
    fs::current_path(pasta_.caminho());
  }
  void TearDown() override { fs::current_path(anterior_); }

  Resultado<void> imprimir(std::string_view caminho, OpcoesImpressao opcoes = {}) {
    return imprimir_para_pdf(caminho, opcoes, janela_.iniciar());
  }

  // The temporary name the next print of this process takes, beside `destino`.
  static fs::path proximo_temporario(const fs::path& destino) {
    // The name is the destination, then ".", the process id, ".", the counter's current value and
    // ".tmp.pdf". For example, /t/doc.pdf with pid 1234 and counter 7 gives
    // /t/doc.pdf.1234.7.tmp.pdf. It must be computed before the print it predicts.
    return destino.string() + "." + std::to_string(::getpid()) + "." +
           std::to_string(CONTADOR_IMPRESSAO.load()) + ".tmp.pdf";
  }

  teste::PastaTemporaria pasta_;
  fs::path anterior_;
  JanelaFalsa janela_;
};

TEST_F(ImprimirParaPdf, RecusasDasOpcoesAntesDoCaminho) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string tamanho = "A largura e a altura do PDF têm de ser valores positivos";
  const std::string margens = "As margens do PDF são inválidas";
  struct Caso {
    OpcoesImpressao opcoes;
    std::string erro;
  };
  // A non-finite width paired with a bad margin gets the size message, so size is checked before
  // margins.
  const Caso casos[] = {
      {{.larguraMm = 0}, tamanho},
      {{.larguraMm = -10}, tamanho},
      {{.alturaMm = nan}, tamanho},
      {{.alturaMm = inf}, tamanho},
      {{.larguraMm = inf, .margensMm = -1}, tamanho},
      {{.margensMm = 105}, margens},  // half the width
      {{.alturaMm = 20, .margensMm = 10}, margens},
      {{.margensMm = -0.5}, margens},
      {{.margensMm = nan}, margens},
      {{.margensMm = inf}, margens},
  };
  for (const auto& caso : casos) {
    // A blank path would be refused too: the options are checked first.
    EXPECT_EQ(imprimir_para_pdf("  ", caso.opcoes, janela_.iniciar()).erro(), caso.erro);
  }
  // No refused case reached the job.
  EXPECT_FALSE(janela_.pedido);
  // Just under half of the 210 mm width is accepted, so the half-size limit is strict.
  EXPECT_TRUE(imprimir("ok.pdf", {.margensMm = 104.9}).ok());
}

TEST_F(ImprimirParaPdf, RecusasDoCaminho) {
  // A whitespace-only path counts as empty.
  EXPECT_EQ(imprimir(" \t\n").erro(), "O caminho do PDF não pode estar vazio");
  EXPECT_EQ(imprimir("").erro(), "O caminho do PDF não pode estar vazio");
  // A trailing separator, a final `..` and the root all leave no file name.
  EXPECT_EQ(imprimir("pasta/").erro(), "O caminho do PDF não contém um nome de ficheiro");
  EXPECT_EQ(imprimir("pasta/..").erro(), "O caminho do PDF não contém um nome de ficheiro");
  EXPECT_EQ(imprimir("/").erro(), "O caminho do PDF não contém um nome de ficheiro");
  // A regular file where a folder is needed makes creating the destination folder fail, before any
  // job starts.
  teste::escrever_ficheiro(pasta_ / "ficheiro", "x");
  EXPECT_THAT(imprimir("ficheiro/doc.pdf").erro(),
              StartsWith("Não foi possível criar a pasta de destino: "));
  EXPECT_FALSE(janela_.pedido);
}

TEST_F(ImprimirParaPdf, CaminhoRelativoComBarrasInvertidasCriaAPasta) {
  // Expected paths are built from the canonical folder so they compare equal to the paths in the
  // request.
  const auto destino = fs::canonical(pasta_.caminho()) / "saida" / "sub" / "doc.pdf";
  const auto temporario = proximo_temporario(destino);
  // The backslash counts as a separator: saida\sub/doc.pdf creates saida/sub and writes doc.pdf
  // there.
  ASSERT_TRUE(
      imprimir("saida\\sub/doc.pdf",
               {.larguraMm = 148, .alturaMm = 210, .margensMm = 12.5, .imprimirFundos = false})
          .ok());
  ASSERT_TRUE(janela_.pedido);
  EXPECT_EQ(janela_.pedido->temporario, temporario);
  EXPECT_EQ(janela_.pedido->larguraMm, 148);
  EXPECT_EQ(janela_.pedido->alturaMm, 210);
  EXPECT_EQ(janela_.pedido->margensMm, 12.5);
  EXPECT_FALSE(janela_.pedido->imprimirFundos);
  EXPECT_EQ(teste::ler_ficheiro(destino), "%PDF-1.4\n%%EOF\n");
  // Only the PDF remains in the folder, so the temporary was moved and not left beside it.
  EXPECT_EQ(teste::nomes_em(destino.parent_path()), std::vector<std::string>{"doc.pdf"});
}

TEST_F(ImprimirParaPdf, BrancosNasPontasFicamNoNome) {
  // Only an all-blank path is refused; blanks around a real name are part of the name.
  ASSERT_TRUE(imprimir(" doc.pdf ").ok());
  EXPECT_TRUE(fs::exists(pasta_ / " doc.pdf "));
}

TEST_F(ImprimirParaPdf, DestinoExistenteESubstituidoNumPasso) {
  const auto destino = pasta_ / "doc";  // need not end in .pdf
  teste::escrever_ficheiro(destino, "antigo");
  // The old content is replaced, and no temporary is left next to `doc`.
  ASSERT_TRUE(imprimir(destino.string()).ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "%PDF-1.4\n%%EOF\n");
  EXPECT_EQ(teste::nomes_em(pasta_.caminho()), std::vector<std::string>{"doc"});
}

TEST_F(ImprimirParaPdf, TemporarioJaExistenteNaoERemovido) {
  const auto destino = fs::canonical(pasta_.caminho()) / "doc.pdf";
  const auto temporario = proximo_temporario(destino);
  // A file at the exact next temporary name makes the print refuse before starting the job, and
  // that file is left untouched.
  teste::escrever_ficheiro(temporario, "de outro processo");
  EXPECT_EQ(imprimir("doc.pdf").erro(), "O caminho temporário da impressão já existe");
  EXPECT_EQ(teste::ler_ficheiro(temporario), "de outro processo");
  EXPECT_FALSE(janela_.pedido);
}

// Each failure after the options and the path: its message, whether the temporary file is
// left, and an existing destination always as it was.
TEST_F(ImprimirParaPdf, FalhasDaImpressaoDeixamODestino) {
  struct Caso {
    const char* nome;
    JanelaFalsa janela;
    std::string erro;  // the message starts with this
    bool temporario_fica;
  };
  // Only the case without an answer leaves the temporary behind; every other failure removes it.
  // `nome_removido` deletes the name before the job writes, which the print reports as the
  // temporary not being created.
  const Caso casos[] = {
      {"nao_iniciada",
       {.falha_ao_iniciar = "janela fechada"},
       "Não foi possível iniciar a impressão do WebView: janela fechada",
       false},
      {"sem_resposta",
       {.resposta = std::nullopt},
       "O WebView terminou antes de concluir a impressão",
       true},
      {"erro_da_impressao",
       {.resposta = Resultado<void>(falha("O WebView não conseguiu gerar o PDF"))},
       "Não foi possível imprimir o WebView para PDF: O WebView não conseguiu gerar o PDF",
       false},
      {"nada_escrito", {.escrever = std::nullopt}, "O PDF temporário está incompleto: ", false},
      {"nome_removido",
       {.antes = [](const PedidoImpressao& p) { fs::remove(p.temporario); }},
       "O WebView não criou o PDF temporário: No such file or directory",
       false},
      {"curto", {.escrever = "%PD"}, "O PDF temporário está incompleto: ", false},
      {"vazio", {.escrever = ""}, "O PDF temporário está incompleto: ", false},
      {"nao_pdf", {.escrever = "<html>%PDF-"}, "O WebView gerou um ficheiro que não é PDF", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    teste::PastaTemporaria pasta;
    const auto destino = fs::canonical(pasta.caminho()) / "doc.pdf";
    teste::escrever_ficheiro(destino, "antigo");
    const auto temporario = proximo_temporario(destino);
    // A copy, because iniciar() needs a non-const fake that lives through the call.
    JanelaFalsa janela = caso.janela;
    auto r = imprimir_para_pdf(destino.string(), {}, janela.iniciar());
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.erro(), StartsWith(caso.erro));
    // Whatever fails, the existing destination keeps its old content.
    EXPECT_EQ(teste::ler_ficheiro(destino), "antigo");
    EXPECT_EQ(fs::exists(temporario), caso.temporario_fica);
  }
}

// The temporary is created before the job runs, as a new private file of the print's own,
// and the job writes into that very file.
TEST_F(ImprimirParaPdf, TemporarioCriadoPrivadoAntesDaImpressao) {
  const auto destino = fs::canonical(pasta_.caminho()) / "doc.pdf";
  janela_.antes = [](const PedidoImpressao& p) {
    struct stat nome {};
    struct stat escrita {};
    // lstat does not follow links, so this checks the temporary name itself: an empty regular file
    // with mode 0600 that already exists when the job starts.
    ASSERT_EQ(::lstat(p.temporario.c_str(), &nome), 0) << "the job runs before it exists";
    EXPECT_TRUE(S_ISREG(nome.st_mode));
    EXPECT_EQ(nome.st_mode & 07777, 0600u);
    EXPECT_EQ(nome.st_size, 0);
    ASSERT_EQ(::stat(p.escrita.c_str(), &escrita), 0);
    // Same device and inode means `escrita` reaches the very file that was created, not some other
    // file at that name.
    EXPECT_EQ(nome.st_dev, escrita.st_dev);
    EXPECT_EQ(nome.st_ino, escrita.st_ino);
  };
  ASSERT_TRUE(imprimir("doc.pdf").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "%PDF-1.4\n%%EOF\n");
}

// A name taken by anything, a link above all, is refused before the job runs; nothing is
// written through the link nor removed.
TEST_F(ImprimirParaPdf, NomeTemporarioTomadoERecusado) {
  const auto pasta = fs::canonical(pasta_.caminho());
  const auto alvo = pasta / "alvo";
  teste::escrever_ficheiro(alvo, "do utilizador");
  // Each way the next temporary name can already be taken: a file, a link to an existing file, a
  // link to a missing file, and a folder.
  const std::pair<const char*, std::function<void(const fs::path&)>> casos[] = {
      {"ficheiro", [](const fs::path& t) { teste::escrever_ficheiro(t, "de outro processo"); }},
      {"ligacao", [&](const fs::path& t) { fs::create_symlink(alvo, t); }},
      {"ligacao_pendente", [&](const fs::path& t) { fs::create_symlink(pasta / "novo", t); }},
      {"pasta", [](const fs::path& t) { fs::create_directory(t); }},
  };
  for (const auto& [nome, tomar] : casos) {
    SCOPED_TRACE(nome);
    const auto temporario = proximo_temporario(pasta / "doc.pdf");
    tomar(temporario);
    EXPECT_EQ(imprimir("doc.pdf").erro(), "O caminho temporário da impressão já existe");
    // symlink_status is used so that a dangling link still counts as present.
    EXPECT_TRUE(fs::exists(fs::symlink_status(temporario)));
  }
  EXPECT_FALSE(janela_.pedido);
  EXPECT_EQ(teste::ler_ficheiro(alvo), "do utilizador");
  // Nothing was created through the dangling link, and no PDF was produced.
  EXPECT_FALSE(fs::exists(pasta / "novo"));
  EXPECT_FALSE(fs::exists(pasta / "doc.pdf"));
}

// Another process swaps a link in for the temporary while the page is printed: the job still
// writes the print's own file, the link's target is never written, and nothing is moved.
TEST_F(ImprimirParaPdf, LigacaoPostaNoLugarDoTemporarioNaoESeguida) {
  const auto pasta = fs::canonical(pasta_.caminho());
  const auto alvo = pasta / "alvo";
  teste::escrever_ficheiro(alvo, "do utilizador");
  teste::escrever_ficheiro(pasta / "doc.pdf", "antigo");
  // Just before the job writes, the name is replaced by a link to the user's file; the job still
  // writes through `escrita`.
  janela_.antes = [&](const PedidoImpressao& p) {
    fs::remove(p.temporario);
    fs::create_symlink(alvo, p.temporario);
  };
  const auto temporario = proximo_temporario(pasta / "doc.pdf");
  EXPECT_EQ(imprimir("doc.pdf").erro(),
            "O WebView não criou o PDF temporário: o caminho temporário já não leva ao ficheiro "
            "criado para a impressão");
  EXPECT_EQ(teste::ler_ficheiro(alvo), "do utilizador");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "doc.pdf"), "antigo");
  // What took the name is not the print's to remove.
  EXPECT_TRUE(fs::is_symlink(temporario));
}

// A print killed part-way leaves its temporary, which is no process's any more: the next print
// (or save) of that destination removes it. One that a running print holds stays.
TEST_F(ImprimirParaPdf, TemporariosDeImpressoesMortasSaoVarridos) {
  const auto pasta = fs::canonical(pasta_.caminho());
  // Two leftovers belong to `doc.pdf` and one to another destination; the leftover kept open for
  // writing counts as held by a running print.
  const auto morto = pasta / "doc.pdf.4194300.1.tmp.pdf";
  const auto vivo = pasta / "doc.pdf.4194301.1.tmp.pdf";
  const auto de_outro = pasta / "outro.pdf.4194300.2.tmp.pdf";
  teste::escrever_ficheiro(morto, "%PDF-1.4 a meio");
  teste::escrever_ficheiro(de_outro, "%PDF-1.4 a meio");
  teste::FicheiroEmEscrita em_impressao(vivo, "%PDF-1.4 em curso");
  ASSERT_TRUE(imprimir("doc.pdf").ok());
  // Only the unheld leftover of this destination is removed.
  EXPECT_EQ(teste::nomes_em(pasta), (std::vector<std::string>{"doc.pdf", vivo.filename().string(),
                                                              de_outro.filename().string()}));
  EXPECT_EQ(teste::ler_ficheiro(vivo), "%PDF-1.4 em curso");
}

// Private while it is written; the PDF then has the permissions of the file it replaces, or of
// any new file.
TEST_F(ImprimirParaPdf, PdfComAsPermissoesDoDestino) {
  const auto destino = fs::canonical(pasta_.caminho()) / "doc.pdf";
  teste::escrever_ficheiro(destino, "antigo");
  ::chmod(destino.c_str(), 0640);
  ASSERT_TRUE(imprimir("doc.pdf").ok());
  struct stat info {};
  ASSERT_EQ(::stat(destino.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Under umask 022 a new PDF gets 0644, the ordinary new-file mode. The umask is restored
  // straight after so other tests do not inherit it.
  const mode_t mascara = ::umask(022);
  ASSERT_TRUE(imprimir("novo.pdf").ok());
  ::umask(mascara);
  ASSERT_EQ(::stat((destino.parent_path() / "novo.pdf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(ImprimirParaPdf, DestinoQueEPastaNaoESubstituido) {
  // A folder at the destination name makes the final move fail; the folder survives and the
  // temporary is removed.
  fs::create_directory(pasta_ / "pasta.pdf");
  const auto temporario = proximo_temporario(fs::canonical(pasta_.caminho()) / "pasta.pdf");
  EXPECT_THAT(imprimir("pasta.pdf").erro(),
              StartsWith("Não foi possível gravar o PDF no destino: "));
  EXPECT_TRUE(fs::is_directory(pasta_ / "pasta.pdf"));
  EXPECT_FALSE(fs::exists(temporario));
}

TEST_F(ImprimirParaPdf, ComandoRespondeNullESemOpcoesUsaA4) {
  // A null `opcoes` means the defaults: 210 x 297 mm, no margins, backgrounds on. The command
  // answers with JSON null.
  auto r = comando_imprimir_para_pdf(Json{{"caminho", "a4.pdf"}, {"opcoes", nullptr}},
                                     janela_.iniciar());
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_TRUE(r->is_null());
  ASSERT_TRUE(janela_.pedido);
  EXPECT_EQ(janela_.pedido->larguraMm, 210);
  EXPECT_EQ(janela_.pedido->alturaMm, 297);
  EXPECT_EQ(janela_.pedido->margensMm, 0);
  EXPECT_TRUE(janela_.pedido->imprimirFundos);

  auto a5 = comando_imprimir_para_pdf(Json{{"caminho", "a5.pdf"}, {"opcoes", {148, 210}}},
                                      janela_.iniciar());
  ASSERT_TRUE(a5.ok()) << a5.erro();
  EXPECT_EQ(janela_.pedido->larguraMm, 148);
}

TEST(RespostaImpressao, SoAPrimeiraRespostaConta) {
  // criar gives the shared response object and the future that its first answer reaches.
  auto [resposta, futuro] = RespostaImpressao::criar();
  auto outra = resposta;
  // The first answer is taken and returns true; a second one, through another copy, returns false
  // and is dropped.
  EXPECT_TRUE(resposta->responder(falha("primeira")));
  EXPECT_FALSE(outra->responder({}));
  resposta.reset();
  outra.reset();
  // After all holders are released, the future yields the first answer given, here the failure
  // "primeira".
  auto fim = futuro.get();
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->erro(), "primeira");
}

TEST(RespostaImpressao, SemRespostaQuandoTodosLargam) {
  auto [resposta, futuro] = RespostaImpressao::criar();
  // With every holder released and no answer ever given, the future's value is empty.
  resposta.reset();
  EXPECT_FALSE(futuro.get());
}

}  // namespace
}  // namespace zavel::shell
