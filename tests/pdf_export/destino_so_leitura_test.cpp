#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "apoio/pdf_fixtures.hpp"
#include "pdf_export/exportar_manifesto.hpp"

// An export never replaces a file that nobody may write: the old file is kept and the export
// says it could not replace the destination.

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;

TEST(ExportacaoDestinoSoDeLeitura, RecusadoEGuardado) {
  teste::PastaTemporaria pasta;
  const auto base = (pasta / "base.pdf").string();
  teste::escrever_ficheiro(base, teste::pdf_simples(2));
  const auto saida = pasta / "final.pdf";
  teste::escrever_ficheiro(saida, "exportação anterior");
  ::chmod(saida.c_str(), 0444);

  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = saida.string();
  m.metadados = pdf::Metadados{"Processo", "Autor", "Assunto", {"a"}, "pt-PT", "zavel"};
  m.paginasBase = base;
  m.paginas = {Pagina{PaginaBase{1, 0}}, Pagina{PaginaBase{2, 1}}};
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  auto r = exportar_manifesto(
      m, cancelado, [](std::size_t, std::string_view, double) {}, 0);
  testing::internal::GetCapturedStdout();

  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível substituir o destino: Permission denied");
  EXPECT_EQ(teste::ler_ficheiro(saida), "exportação anterior");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), (std::vector<std::string>{"base.pdf", "final.pdf"}));
}

}  // namespace
}  // namespace zavel::pdf_export
