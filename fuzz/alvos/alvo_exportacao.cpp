#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "alvos/alvos.hpp"
#include "pdf/documento_pdf.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace zavel::pdf_export;

// One private folder per process, removed when the process ends. Every path of the export
// is built here from fixed names: the input only ever becomes the content of the two input
// files, so no input can choose where the export writes. After each run the folder is
// checked to hold nothing but those names.
class PastaPrivada {
 public:
  PastaPrivada() {
    std::string modelo = (fs::temp_directory_path() / "zavel-fuzz-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) falhar("pasta temporária");
    caminho_ = modelo;
  }
  ~PastaPrivada() {
    std::error_code erro;
    fs::remove_all(caminho_, erro);
  }
  const fs::path& caminho() const { return caminho_; }

 private:
  fs::path caminho_;
};

const fs::path& pasta() {
  static const PastaPrivada pasta;
  return pasta.caminho();
}

void escrever(const fs::path& caminho, std::string_view dados) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
  if (!f) falhar("escrita de uma entrada");
}

Manifesto manifesto_fixo(const fs::path& base, const fs::path& externo, const fs::path& saida) {
  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = saida.string();
  m.metadados = pdf::Metadados{"Processo", "Autor", "Assunto", {"fuzz"}, "pt-PT", "zavel"};
  m.paginasBase = base.string();
  Carimbo carimbo;
  carimbo.texto = "Doc. 1 — p. 1";
  carimbo.xMm = 180;
  carimbo.yMm = 280;
  carimbo.tamanhoPt = 10;
  carimbo.fonte = "Helvetica";
  carimbo.cor = "#c00000";
  carimbo.alinhamento = "direita";
  m.paginas = {Pagina{PaginaBase{1, 0}},
               Pagina{PaginaExterno{2, externo.string(), 0, 210, 297, carimbo}}};
  m.marcadores = {Marcador{"Documento 1", 1, 2, 10}};
  m.ligacoesIndice = {LigacaoIndice{1, {20, 30, 100, 8}, 2}};
  if (!validar_manifesto(m)) falhar("manifesto fixo inválido");
  return m;
}

}  // namespace

void alvo_exportacao(std::string_view dados) {
  const fs::path& p = pasta();
  const fs::path base = p / "base.pdf";
  const fs::path externo = p / "externo.pdf";
  const fs::path saida = p / "saida.pdf";
  static const Manifesto manifesto = manifesto_fixo(base, externo, saida);
  escrever(base, dados);
  escrever(externo, dados);

  const std::atomic<bool> cancelado{false};
  const auto resultado = exportar_manifesto(
      manifesto, cancelado, [](std::size_t, std::string_view, double) {}, 0);

  // A failed export leaves no output and no temporary; a finished one a PDF that loads.
  const std::set<fs::path> esperados =
      resultado ? std::set<fs::path>{base, externo, saida} : std::set<fs::path>{base, externo};
  std::set<fs::path> encontrados;
  for (const auto& entrada : fs::directory_iterator(p)) encontrados.insert(entrada.path());
  if (encontrados != esperados) falhar("ficheiros da pasta de exportação");
  if (resultado) {
    std::ifstream f(saida, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(f), {}};
    if (!pdf::carregar_pdf_de_bytes(std::move(bytes), "saida")) falhar("a saída não se relê");
    fs::remove(saida);
  }
}

}  // namespace zavel::fuzz
