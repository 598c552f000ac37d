#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <set>

#include "apoio/ficheiros_teste.hpp"
#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/conversao_pdfa.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/manifesto.hpp"

// Every file labelled PDF/A-2b that the program writes from an input (a conversion, a written
// piece that appends it, an export that takes its page) fails no rule of the PDF/A-2b checker
// that the input passed, over the varied inputs the tests keep: the fuzz seeds, the hostile
// files and the cases the PDF/A steps were mended for.

namespace zavel::pdf {
namespace {

namespace fs = std::filesystem;

const fs::path kCodigo = ZAVEL_PASTA_CODIGO;

std::vector<fs::path> pdfs_em(const fs::path& pasta) {
  std::vector<fs::path> caminhos;
  for (const auto& entrada : fs::directory_iterator(pasta)) {
    if (entrada.path().extension() == ".pdf") caminhos.push_back(entrada.path());
  }
  std::sort(caminhos.begin(), caminhos.end());
  return caminhos;
}

// One output and the input it came from.
struct Saida {
  std::string descricao;
  fs::path entrada;
  fs::path caminho;
};

class RegrasEntradaSaida : public testing::Test {
 protected:
  std::vector<fs::path> entradas() {
    auto caminhos = pdfs_em(kCodigo / "fuzz" / "sementes_pdf");
    // The checker cannot judge two of the hostile files: a page tree deep enough to crash
    // it, and a stream inflating to 1 GiB that it reads for minutes.
    for (const auto& hostil : pdfs_em(kCodigo / "tests" / "regressao" / "hostis_pdf")) {
      const auto nome = hostil.filename().string();
      if (nome != "hostil_arvore_funda.pdf" && nome != "hostil_inflacao_1gib.pdf") {
        caminhos.push_back(hostil);
      }
    }
    const std::vector<std::pair<std::string, std::string>> feitas{
        {"versao_2_0.pdf", teste::pdf_versao_2_0()},
        {"extensao_parse_type.pdf", teste::pdf_metadados_pagina_com_extensao("parseType")},
        {"extensao_descricao.pdf", teste::pdf_metadados_pagina_com_extensao("descricao")},
        {"grupo_cmyk.pdf", teste::pdf_grupo_transparencia_cmyk()},
        {"cmyk_por_toda_a_parte.pdf", teste::pdf_cmyk_em_paginas_formas_e_anotacoes(true)},
        {"padrao_cmyk.pdf", teste::pdf_padrao_ladrilho_cmyk()},
    };
    for (const auto& [nome, bytes] : feitas) {
      caminhos.push_back(pasta_ / nome);
      teste::escrever_ficheiro(caminhos.back(), bytes);
    }
    return caminhos;
  }

  void converter(const fs::path& entrada) {
    auto r = converter_bytes_em_pdfa(teste::ler_ficheiro(entrada));
    if (!r) return;  // refused with its error: nothing written
    guardar("conversão", entrada, r->pdf);
  }

  void anexar_a_peca(const fs::path& entrada) {
    ExportarPecaPayload peca;
    peca.titulo = "Peça";
    FolhaPayload texto;
    texto.larguraMm = 210;
    texto.alturaMm = 297;
    FolhaPayload externa = texto;
    externa.pdfExterno = entrada.string();
    peca.folhas = {texto, externa};
    auto r = gerar_pdf_peca(peca);
    if (!r) return;
    guardar("peça escrita", entrada, *r);
  }

  void exportar(const fs::path& entrada) {
    using namespace pdf_export;
    Manifesto m;
    m.versao = VERSAO_MANIFESTO;
    m.saida = (pasta_ / ("exportacao-" + std::to_string(saidas_.size()) + ".pdf")).string();
    m.metadados = Metadados{"Processo", "", "", {}, "pt-PT", "zavel"};
    m.paginasBase = base_.string();
    PaginaExterno externa;
    externa.n = 2;
    externa.ficheiro = entrada.string();
    externa.larguraMm = 210;
    externa.alturaMm = 297;
    m.paginas = {Pagina{PaginaBase{1, 0}}, Pagina{externa}};
    std::atomic<bool> cancelado{false};
    testing::internal::CaptureStdout();
    auto r = exportar_manifesto(
        m, cancelado, [](std::size_t, std::string_view, double) {}, 0);
    testing::internal::GetCapturedStdout();
    if (!r) return;
    saidas_.push_back({"exportação", entrada, m.saida});
  }

  void guardar(const std::string& descricao, const fs::path& entrada, const std::string& pdf) {
    const auto caminho = pasta_ / ("saida-" + std::to_string(saidas_.size()) + ".pdf");
    teste::escrever_ficheiro(caminho, pdf);
    saidas_.push_back({descricao, entrada, caminho});
  }

  teste::PastaTemporaria pasta_;
  fs::path base_ = [this] {
    const auto caminho = pasta_ / "base.pdf";
    teste::escrever_ficheiro(caminho, teste::pdf_simples());
    return caminho;
  }();
  std::vector<Saida> saidas_;
};

TEST_F(RegrasEntradaSaida, NenhumaSaidaFalhaUmaRegraQueAEntradaPassava) {
  const auto caminhos = entradas();
  for (const auto& entrada : caminhos) {
    converter(entrada);
    anexar_a_peca(entrada);
    exportar(entrada);
  }
  // Most inputs give all three outputs; the sweep must not pass by writing nothing.
  ASSERT_GE(saidas_.size(), caminhos.size() * 2);

  // One run of the checker for every file.
  std::vector<fs::path> verificar = caminhos;
  for (const auto& s : saidas_) verificar.push_back(s.caminho);
  const auto verificacoes = teste::verificar_pdfa_varios(verificar);
  if (!verificacoes) return;  // the checker is absent: the test is reported skipped
  auto regras_de = [&](const fs::path& ficheiro) {
    const auto i = std::find(verificar.begin(), verificar.end(), ficheiro) - verificar.begin();
    const auto& regras = (*verificacoes)[static_cast<std::size_t>(i)].regras;
    return std::set<std::string>(regras.begin(), regras.end());
  };
  for (const auto& s : saidas_) {
    const auto da_entrada = regras_de(s.entrada);
    const auto da_saida = regras_de(s.caminho);
    std::vector<std::string> novas;
    std::set_difference(da_saida.begin(), da_saida.end(), da_entrada.begin(), da_entrada.end(),
                        std::back_inserter(novas));
    const auto i = std::find(verificar.begin(), verificar.end(), s.caminho) - verificar.begin();
    EXPECT_THAT(novas, testing::IsEmpty()) << s.descricao << " de " << s.entrada.filename() << ":\n"
                                           << (*verificacoes)[static_cast<std::size_t>(i)].razoes;
  }
}

}  // namespace
}  // namespace zavel::pdf
