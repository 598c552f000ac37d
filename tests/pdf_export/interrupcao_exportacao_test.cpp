// A whole export killed (SIGKILL) at random moments: the destination is always either the
// old file or the complete new one, whatever the moment.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/processo_filho.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf_export/documento_teste.hpp"
#include "pdf_export/exportar_manifesto.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr int kPaginasExternas = 120;

// An external file large enough that writing the export takes many write calls: every page
// carries its own incompressible stream.
std::string externo_grande() {
  auto documento = teste::documento_de_teste(kPaginasExternas, "0 0 m 50 50 l S");
  std::mt19937 aleatorio(11);
  int i = 0;
  for (auto pagina : documento->getAllPages()) {
    std::string dados(24 << 10, '\0');
    for (auto& c : dados) c = static_cast<char>(aleatorio());
    pagina.getKey("/Resources")
        .replaceKey("/ZavelDados" + std::to_string(i++), teste::nova_stream(*documento, dados));
  }
  return pdf::gravar_pdf_em_bytes(*documento).valor();
}

Manifesto manifesto(const std::string& base, const std::string& externo, const fs::path& saida) {
  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = saida.string();
  m.metadados = pdf::Metadados{"Processo", "", "", {}, "pt-PT", "zavel"};
  m.paginasBase = base;
  m.paginas.push_back(Pagina{PaginaBase{1, 0}});
  for (std::uint32_t p = 0; p < kPaginasExternas; ++p) {
    PaginaExterno e;
    e.n = p + 2;
    e.ficheiro = externo;
    e.paginaOrigem = p;
    e.larguraMm = 210;
    e.alturaMm = 297;
    e.carimbo = Carimbo{
        "fl. " + std::to_string(p + 1), 10, 10, 10, "DejaVu Sans", "", "", "direita", std::nullopt};
    m.paginas.push_back(Pagina{e});
  }
  return m;
}

// Runs the export in a child process; killed after `espera` unless it ended before.
// Returns whether the child was killed.
bool exportar_e_matar(const Manifesto& m, std::chrono::microseconds espera) {
  const auto fim = teste::correr_num_filho(
      [&m] {
        // The stamps' trace lines are not this test's business.
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, 1);
        std::atomic<bool> cancelado{false};
        auto r = exportar_manifesto(
            m, cancelado, [](std::size_t, std::string_view, double) {}, 0);
        if (!r) std::fprintf(stderr, "%s\n", r.erro().c_str());
        return r.ok();
      },
      espera);
  EXPECT_NE(fim, teste::FimFilho::falha);
  return fim == teste::FimFilho::morto;
}

TEST(InterrupcaoExportacao, DestinoAntigoOuNovoCompleto) {
  teste::PastaTemporaria pasta;
  const auto base = (pasta / "base.pdf").string();
  const auto externo = (pasta / "externo.pdf").string();
  teste::escrever_ficheiro(base, teste::pdf_simples(1));
  teste::escrever_ficheiro(externo, externo_grande());
  const auto saida = pasta / "final.pdf";
  const auto m = manifesto(base, externo, saida);

  // How long one whole export takes here, to spread the kills over it.
  const auto inicio = Relogio::now();
  ASSERT_FALSE(exportar_e_matar(m, std::chrono::seconds(120)));
  const auto duracao =
      std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - inicio);
  ASSERT_EQ(teste::problemas_qpdf(saida), "");

  std::mt19937 aleatorio(2026);
  std::uniform_int_distribution<long> momento(0, duracao.count() * 11 / 10);
  int antigos = 0;
  int novos = 0;
  for (int i = 0; i < 24; ++i) {
    const std::string anterior = "versão anterior " + std::to_string(i);
    teste::escrever_ficheiro(saida, anterior);
    const auto espera = std::chrono::microseconds(momento(aleatorio));
    SCOPED_TRACE(espera.count());
    exportar_e_matar(m, espera);
    const auto escrito = teste::ler_ficheiro(saida);
    if (escrito == anterior) {
      ++antigos;
    } else {
      ++novos;
      EXPECT_EQ(teste::problemas_qpdf(saida), "");
      const auto info = teste::executar("pdfinfo '" + saida.string() + "'").texto;
      EXPECT_EQ(teste::campo_pdfinfo(info, "Pages"), std::to_string(kPaginasExternas + 1));
    }
    // Whatever the kill left besides the destination is a temporary for the clean-up.
    for (const auto& nome : teste::nomes_em(pasta.caminho())) {
      if (nome == "base.pdf" || nome == "externo.pdf" || nome == "final.pdf") continue;
      EXPECT_EQ(nome.rfind(".zaveldor-tmp-", 0), 0u) << nome;
      fs::remove(pasta / nome);
    }
  }
  EXPECT_EQ(antigos + novos, 24);
}

}  // namespace
}  // namespace zavel::pdf_export
