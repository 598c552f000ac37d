#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "apoio/pdf_fixtures.hpp"
#include "apoio/processo_filho.hpp"
#include "pdf/writer/gravar_peca.hpp"
#include "pecas_fixtures.hpp"
#include "platform/ficheiros.hpp"
#include "platform/gravacao_substituicao.hpp"

// A written piece replaces its destination only with a complete file: a full disk, a failed
// flush or a killed process leave the previous file as it was.

namespace zavel::pdf {
namespace {

namespace fs = std::filesystem;
using namespace zavel::teste;
using platform::OperacaoFicheiro;

const std::string kAnterior = "o ficheiro anterior, que não se pode perder";

// An external sheet with about 3 MiB of incompressible stream data: the piece takes several
// write blocks, so a fault can fall between two of them.
const std::string& externo_grande() {
  static const std::string caminho = [] {
    std::mt19937 aleatorio(11);
    std::string dados(3 << 20, '\0');
    for (auto& c : dados) c = static_cast<char>(aleatorio());
    return gravar_temporario(
        pdf_de_objetos(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
             "/Resources << /XObject << /Im 5 0 R >> >> >>",
             "<< /Length 30 >>\nstream\nq 100 0 0 100 0 0 cm /Im Do Q\nendstream",
             "<< /Type /XObject /Subtype /Image /Width 1024 /Height 1024 /ColorSpace "
             "/DeviceRGB /BitsPerComponent 8 /Length " +
                 std::to_string(dados.size()) + " >>\nstream\n" + dados + "\nendstream"},
            "/Root 1 0 R"),
        "grande.pdf");
  }();
  return caminho;
}

ExportarPecaPayload peca_grande(const fs::path& destino) {
  auto peca = peca_com({folha_externa(externo_grande(), true), folha_texto({{"fim", 20, 30}})});
  peca.destino = destino.string();
  return peca;
}

// A complete piece: qpdf reads it whole, with all its pages (both, for peca_grande).
bool peca_completa(const fs::path& caminho, std::size_t paginas = 2) {
  try {
    QPDF lido;
    lido.setSuppressWarnings(true);
    lido.processFile(caminho.c_str());
    return lido.getAllPages().size() == paginas && lido.getWarnings().empty();
  } catch (const std::exception&) {
    return false;
  }
}

class GravacaoSeguraPeca : public testing::Test {
 protected:
  void SetUp() override { escrever_ficheiro(destino_, kAnterior); }
  void TearDown() override { platform::definir_gancho_ficheiros(nullptr); }

  PastaTemporaria pasta_;
  fs::path destino_ = pasta_ / "peca.pdf";
};

TEST_F(GravacaoSeguraPeca, FalhaDoSistemaDeixaODestinoComoEstava) {
  struct Caso {
    OperacaoFicheiro operacao;
    int ocorrencia;
    int erro;
    const char* texto;
  };
  const Caso casos[] = {
      {OperacaoFicheiro::criar, 1, EACCES, "Permission denied"},
      {OperacaoFicheiro::escrever, 1, ENOSPC, "No space left on device"},
      {OperacaoFicheiro::escrever, 3, ENOSPC, "No space left on device"},  // part written
      {OperacaoFicheiro::sincronizar, 1, EIO, "Input/output error"},
      {OperacaoFicheiro::fechar, 1, EIO, "Input/output error"},
      {OperacaoFicheiro::renomear, 1, EXDEV, "Invalid cross-device link"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto + std::to_string(caso.ocorrencia));
    const auto r = [&] {
      teste::FalhaFicheiros falha(caso.operacao, caso.erro, caso.ocorrencia);
      return gravar_peca_pdf(peca_grande(destino_));
    }();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), "Não foi possível gravar " + destino_.string() + ": " + caso.texto);
    EXPECT_EQ(ler_ficheiro(destino_), kAnterior);
    EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});
  }
  // A new destination that fails leaves no file at all.
  {
    teste::FalhaFicheiros falha(OperacaoFicheiro::escrever, ENOSPC, 2);
    EXPECT_FALSE(gravar_peca_pdf(peca_grande(pasta_ / "nova.pdf")).ok());
  }
  EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});

  ASSERT_TRUE(gravar_peca_pdf(peca_grande(destino_)).ok());
  EXPECT_TRUE(peca_completa(destino_));
  EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});
}

int escritas_contadas;
int contar_escritas(OperacaoFicheiro operacao) {
  if (operacao == OperacaoFicheiro::escrever) ++escritas_contadas;
  return 0;
}

TEST_F(GravacaoSeguraPeca, LoteComDiscoCheioGuardaOsFicheirosAnteriores) {
  const auto pasta_lote = pasta_ / "lote";
  fs::create_directories(pasta_lote);
  escrever_ficheiro(pasta_lote / "Dois_2.pdf", kAnterior);
  auto um = peca_grande("");
  um.titulo = "Um";
  auto dois = peca_grande("");
  dois.titulo = "Dois";
  // The second piece's second write finds the disk full: count the writes of one piece.
  escritas_contadas = 0;
  platform::definir_gancho_ficheiros(&contar_escritas);
  ASSERT_TRUE(gravar_peca_pdf(peca_grande(pasta_ / "contagem.pdf")).ok());
  platform::definir_gancho_ficheiros(nullptr);
  fs::remove(pasta_ / "contagem.pdf");
  ASSERT_GT(escritas_contadas, 1);
  const auto r = [&] {
    teste::FalhaFicheiros falha(OperacaoFicheiro::escrever, ENOSPC, escritas_contadas + 2);
    return gravar_lote_pecas({um, dois}, pasta_lote.string());
  }();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível gravar " + (pasta_lote / "Dois_2.pdf").string() +
                          ": No space left on device");
  EXPECT_TRUE(peca_completa(pasta_lote / "Um_1.pdf"));
  EXPECT_EQ(ler_ficheiro(pasta_lote / "Dois_2.pdf"), kAnterior);
  EXPECT_EQ(nomes_em(pasta_lote), (std::vector<std::string>{"Dois_2.pdf", "Um_1.pdf"}));
}

// Runs `gravar` in a child process that is killed either at the n-th call of one file
// operation or, when `atraso` is given, by this process after that long; true when the kill
// ended the child.
template <typename Gravar>
bool matar_durante(Gravar gravar, std::pair<OperacaoFicheiro, int> ponto,
                   std::optional<std::chrono::microseconds> atraso) {
  const auto fim = correr_num_filho(
      [&] {
        if (!atraso) morrer_no_ficheiro(ponto.first, ponto.second);
        return gravar();
      },
      atraso);
  return fim == FimFilho::morto;
}

TEST_F(GravacaoSeguraPeca, ProcessoMortoDeixaOAntigoOuONovoCompleto) {
  auto gravar = [&] { return gravar_peca_pdf(peca_grande(destino_)).ok(); };
  const std::pair<OperacaoFicheiro, int> pontos[] = {
      {OperacaoFicheiro::criar, 1},
      {OperacaoFicheiro::escrever, 1},
      {OperacaoFicheiro::escrever, 3},
      {OperacaoFicheiro::sincronizar, 1},
      {OperacaoFicheiro::fechar, 1},
      {OperacaoFicheiro::renomear, 1},
      {OperacaoFicheiro::sincronizar_pasta, 1},
  };
  for (const auto& [operacao, ocorrencia] : pontos) {
    SCOPED_TRACE(static_cast<int>(operacao) * 10 + ocorrencia);
    escrever_ficheiro(destino_, kAnterior);
    ASSERT_TRUE(matar_durante(gravar, {operacao, ocorrencia}, std::nullopt));
    if (operacao == OperacaoFicheiro::sincronizar_pasta) {
      EXPECT_TRUE(peca_completa(destino_));
    } else {
      EXPECT_EQ(ler_ficheiro(destino_), kAnterior);
    }
  }

  // Kills at random moments over the whole save: building, writing, flushing, moving.
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_TRUE(gravar());
  const auto duracao = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - inicio);
  std::mt19937 aleatorio(std::random_device{}());
  std::uniform_int_distribution<std::int64_t> momento(0, duracao.count() * 3 / 2);
  int antigos = 0;
  int novos = 0;
  for (int i = 0; i < 16; ++i) {
    escrever_ficheiro(destino_, kAnterior);
    matar_durante(gravar, {}, std::chrono::microseconds(momento(aleatorio)));
    if (ler_ficheiro(destino_) == kAnterior) {
      ++antigos;
    } else {
      EXPECT_TRUE(peca_completa(destino_)) << i;
      ++novos;
    }
  }
  EXPECT_EQ(antigos + novos, 16);
}

TEST_F(GravacaoSeguraPeca, DestinoSoDeLeituraFicaComoEstava) {
  ::chmod(destino_.c_str(), 0444);
  auto peca = peca_com({folha_texto({{"novo", 20, 30}})});
  peca.destino = destino_.string();
  auto r = gravar_peca_pdf(peca);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível gravar " + destino_.string() + ": Permission denied");
  EXPECT_EQ(ler_ficheiro(destino_), kAnterior);
  EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});
}

// The counter value that the next temporary of `destino` takes in this process.
std::uint64_t proximo_contador(const fs::path& destino) {
  const std::string nome = platform::caminho_temporario_ao_lado(destino).string();
  const auto fim = nome.rfind(".tmp");
  const auto inicio = nome.rfind('.', fim - 1) + 1;
  return std::stoull(nome.substr(inicio, fim - inicio)) + 1;
}

std::string temporario_de(const fs::path& destino, std::uint64_t n) {
  return destino.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(n) +
         ".tmp";
}

// A save killed part-way leaves its temporary, which a later process with the same id (a
// container's process 1, any reuse) meets under the very names it is about to take: those
// left behind go, one that a process is still writing stays and the save takes the next name.
TEST_F(GravacaoSeguraPeca, TemporariosComOMesmoPidEContadorNaoImpedemAGravacao) {
  auto peca = peca_com({folha_texto({{"novo", 20, 30}})});
  peca.destino = destino_.string();
  const auto n = proximo_contador(destino_);
  for (std::uint64_t k = n; k < n + 3; ++k) {
    escrever_ficheiro(pasta_ / temporario_de(destino_, k), "de um processo morto");
  }
  auto r = gravar_peca_pdf(peca);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_TRUE(peca_completa(destino_, 1));
  EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});

  // Alive: held under its lock, as a save in another process holds it while writing.
  const auto m = proximo_contador(destino_);
  const auto vivo = temporario_de(destino_, m);
  {
    FicheiroEmEscrita em_escrita(pasta_ / vivo, "em escrita");
    r = gravar_peca_pdf(peca);
  }
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(ler_ficheiro(pasta_ / vivo), "em escrita");
  EXPECT_EQ(nomes_em(pasta_.caminho()), (std::vector<std::string>{"peca.pdf", vivo}));
}

// A rename would turn a named pipe into a regular file and answer success.
TEST_F(GravacaoSeguraPeca, DestinoQueNaoEFicheiroNemLigacaoERecusado) {
  fs::remove(destino_);
  ASSERT_EQ(::mkfifo(destino_.c_str(), 0600), 0);
  auto peca = peca_com({folha_texto({{"novo", 20, 30}})});
  peca.destino = destino_.string();
  auto r = gravar_peca_pdf(peca);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível gravar " + destino_.string() + ": Invalid argument");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(destino_)));
  EXPECT_EQ(nomes_em(pasta_.caminho()), std::vector<std::string>{"peca.pdf"});
}

}  // namespace
}  // namespace zavel::pdf
