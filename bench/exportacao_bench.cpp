// Measures a manifest export against a plain page merge of the same pages with qpdf.
//
//   exportacao_bench                a generated export: ~1,000 pages from 10 files, each
//                                   external page stamped, with bookmarks and links
//   exportacao_bench manifesto.json runs that manifest's export and prints its result

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "medicao.hpp"
#include "pdf/gravar_pdf.hpp"
#include "pdf_export/estado_exportacao_json.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/leitura_manifesto.hpp"

using namespace zavel;
using namespace zavel::pdf_export;
using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// An A4 document of `paginas` pages with some text each and a font shared by all.
std::string documento(int paginas, const std::string& nome) {
  QPDF q;
  q.emptyPDF();
  auto fonte = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  auto raiz = q.getRoot().getKey("/Pages");
  auto kids = QPDFObjectHandle::newArray();
  for (int i = 0; i < paginas; ++i) {
    std::ostringstream texto;
    for (int linha = 0; linha < 30; ++linha) {
      texto << "BT /F1 10 Tf 60 " << 780 - linha * 22 << " Td (" << nome << " pagina " << i
            << " linha " << linha << ") Tj ET\n";
    }
    auto pagina = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595.2756 841.8898] /Resources << /Font << >> >> >>"));
    pagina.getKey("/Resources").getKey("/Font").replaceKey("/F1", fonte);
    pagina.replaceKey("/Contents", q.newStream(texto.str()));
    pagina.replaceKey("/Parent", raiz);
    kids.appendItem(pagina);
  }
  raiz.replaceKey("/Kids", kids);
  raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(paginas));
  return pdf::gravar_pdf_em_bytes(q).valor();
}

void escrever(const fs::path& caminho, const std::string& bytes) {
  std::ofstream(caminho, std::ios::binary) << bytes;
}

const ReportarFase nada = [](std::size_t, std::string_view, double) {};

void medir_gerado() {
  constexpr int kFicheiros = 10;
  constexpr int kPaginasPorFicheiro = 100;
  const fs::path pasta =
      fs::temp_directory_path() / ("zavel-bench-exportacao-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const auto base = (pasta / "base.pdf").string();
  escrever(base, documento(2, "base"));
  std::vector<std::string> externos;
  for (int f = 0; f < kFicheiros; ++f) {
    externos.push_back((pasta / ("externo" + std::to_string(f) + ".pdf")).string());
    escrever(externos.back(), documento(kPaginasPorFicheiro, "externo" + std::to_string(f)));
  }

  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = (pasta / "exportado.pdf").string();
  m.metadados = pdf::Metadados{"Processo", "Autor", "Assunto", {}, "pt-PT", "zavel"};
  m.paginasBase = base;
  m.paginas.push_back(Pagina{PaginaBase{1, 0}});
  for (int f = 0; f < kFicheiros; ++f) {
    m.marcadores.push_back(Marcador{"Documento " + std::to_string(f + 1), 1,
                                    static_cast<std::uint32_t>(m.paginas.size() + 1), 0});
    m.ligacoesIndice.push_back(LigacaoIndice{
        1, {20, 30.0 + 8 * f, 150, 6}, static_cast<std::uint32_t>(m.paginas.size() + 1)});
    for (int p = 0; p < kPaginasPorFicheiro; ++p) {
      PaginaExterno e;
      e.n = static_cast<std::uint32_t>(m.paginas.size() + 1);
      e.ficheiro = externos[f];
      e.paginaOrigem = static_cast<std::uint32_t>(p);
      e.larguraMm = 210;
      e.alturaMm = 297;
      Carimbo c;
      c.texto = "Doc. " + std::to_string(f + 1) + " - fl. " + std::to_string(p + 1);
      c.xMm = 10;
      c.yMm = 10;
      c.tamanhoPt = 10;
      c.fonte = "DejaVu Sans";
      c.alinhamento = "direita";
      e.carimbo = c;
      m.paginas.push_back(Pagina{e});
    }
  }

  std::atomic<bool> cancelado{false};
  // The trace lines of the stamps go to standard output: keep them out of the report.
  std::fflush(stdout);
  const int stdout_original = ::dup(1);
  std::FILE* nulo = std::freopen("/dev/null", "w", stdout);
  auto inicio = Relogio::now();
  auto r = exportar_manifesto(m, cancelado, nada, 0);
  const double t_export = bench::segundos_desde(inicio);
  std::fflush(stdout);
  if (nulo) ::dup2(stdout_original, 1);
  ::close(stdout_original);
  if (!r) {
    std::printf("exportação falhou: %s\n", r.erro().c_str());
    return;
  }

  std::string comando = "qpdf --empty --pages '" + base + "' 1";
  for (const auto& e : externos) comando += " '" + e + "' 1-z";
  const auto fusao = (pasta / "fundido.pdf").string();
  comando += " -- '" + fusao + "'";
  inicio = Relogio::now();
  const int estado = std::system(comando.c_str());
  const double t_qpdf = bench::segundos_desde(inicio);

  std::printf("páginas: %llu (de %d ficheiros, cada página externa com carimbo)\n",
              static_cast<unsigned long long>(r->paginas), kFicheiros);
  std::printf("exportação:     %.3f s, %.1f MiB\n", t_export, r->tamanhoBytes / 1048576.0);
  if (estado == 0) {
    std::printf("qpdf --pages:   %.3f s, %.1f MiB\n", t_qpdf, fs::file_size(fusao) / 1048576.0);
    std::printf("razão exportação / fusão simples: %.2f\n", t_export / t_qpdf);
  } else {
    std::printf("qpdf --pages falhou (%d)\n", estado);
  }
  std::printf("memória máxima: %.1f MiB\n", bench::memoria_maxima_mib());
  fs::remove_all(pasta);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    medir_gerado();
    return 0;
  }
  std::ifstream f(argv[1]);
  nlohmann::json valor;
  try {
    valor = nlohmann::json::parse(f);
  } catch (const std::exception& e) {
    std::printf("JSON inválido: %s\n", e.what());
    return 1;
  }
  auto m = ler_manifesto(valor);
  if (!m) {
    std::printf("%s\n", m.erro().c_str());
    return 1;
  }
  std::atomic<bool> cancelado{false};
  const auto inicio = Relogio::now();
  auto r = exportar_manifesto(*m, cancelado, nada, 0);
  const double t = bench::segundos_desde(inicio);
  std::printf("%s\n%.3f s, memória máxima %.1f MiB\n",
              r ? serializar_resultado_exportacao(*r).c_str() : r.erro().c_str(), t,
              bench::memoria_maxima_mib());
  return r ? 0 : 1;
}
