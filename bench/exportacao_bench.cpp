// Measures a manifest export against a plain page merge of the same pages with qpdf, both
// doing the same work on the streams: streams stored without a filter are compressed, those
// already filtered are copied as they are, and objects go into object streams.
//
//   exportacao_bench                a generated export: 2,000 pages from 50 files, each
//                                   external page stamped, with bookmarks and links; prints
//                                   the time, peak memory and size of both and their ratios
//   exportacao_bench manifesto.json runs that manifest's export and prints its result

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "medicao.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf_export/estado_exportacao_json.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/leitura_manifesto.hpp"

using namespace zavel;
using namespace zavel::pdf_export;
using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// 50 files of 40 pages give 2,000 external pages; with the base page the export has 2,001.
constexpr int kFicheiros = 50;
constexpr int kPaginasPorFicheiro = 40;

// An A4 document of `paginas` pages with some text each and a font shared by all; its
// content streams are stored without a filter.
std::string documento(int paginas, const std::string& nome) {
  QPDF q;
  q.emptyPDF();
  auto fonte = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  auto raiz = q.getRoot().getKey("/Pages");
  auto kids = QPDFObjectHandle::newArray();
  for (int i = 0; i < paginas; ++i) {
    std::ostringstream texto;
    // Thirty lines per page, the baseline stepping down by 22 from 780 to 780 - 29 * 22 = 142.
    for (int linha = 0; linha < 30; ++linha) {
      texto << "BT /F1 10 Tf 60 " << 780 - linha * 22 << " Td (" << nome << " pagina " << i
            << " linha " << linha << ") Tj ET\n";
    }
    // 595.2756 by 841.8898 points is 210 by 297 mm, the size the manifest declares for the
    // external pages.
    auto pagina = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595.2756 841.8898] /Resources << /Font << >> >> >>"));
    pagina.getKey("/Resources").getKey("/Font").replaceKey("/F1", fonte);
    // newStream sets no filter, so these are the unfiltered streams that both the export and qpdf
    // --compress-streams=y compress.
    pagina.replaceKey("/Contents", q.newStream(texto.str()));
    pagina.replaceKey("/Parent", raiz);
    kids.appendItem(pagina);
  }
  raiz.replaceKey("/Kids", kids);
  raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(paginas));
  return pdf::gravar_pdf_em_bytes(q).valor();
}

// Binary mode writes the PDF bytes without any newline translation.
void escrever(const fs::path& caminho, const std::string& bytes) {
  std::ofstream(caminho, std::ios::binary) << bytes;
}

// A phase reporter that ignores every call, so the manifest run pays nothing for progress output.
const ReportarFase nada = [](std::size_t, std::string_view, double) {};

nlohmann::json manifesto_gerado(const std::string& base, const std::vector<std::string>& externos,
                                const std::string& saida) {
  nlohmann::json paginas = nlohmann::json::array();
  nlohmann::json marcadores = nlohmann::json::array();
  nlohmann::json ligacoes = nlohmann::json::array();
  // Output page 1 is the base document's first page (indiceBase 0).
  paginas.push_back({{"tipo", "base"}, {"n", 1}, {"indiceBase", 0}});
  for (std::size_t f = 0; f < externos.size(); ++f) {
    // primeira is the output number of file f's first page, taken before its pages are added: f =
    // 0 gives 1 + 1 = 2, f = 1 gives 41 + 1 = 42.
    const auto primeira = paginas.size() + 1;
    marcadores.push_back({{"titulo", "Documento " + std::to_string(f + 1)},
                          {"nivel", 1},
                          {"pagina", primeira},
                          {"yMm", 0}});
    // Every link sits on page 1, one per file, stacked 5 mm apart from y = 30 mm down to 30 + 5 *
    // 49 = 275 mm, and jumps to that file's first page.
    ligacoes.push_back({{"paginaOrigem", 1},
                        {"retanguloMm", {20, 30.0 + 5 * static_cast<double>(f), 150, 4}},
                        {"paginaDestino", primeira}});
    for (int p = 0; p < kPaginasPorFicheiro; ++p) {
      // n is read before the push, so it equals the page's 1-based position in the output.
      paginas.push_back(
          {{"tipo", "externo"},
           {"n", paginas.size() + 1},
           {"ficheiro", externos[f]},
           {"paginaOrigem", p},
           {"larguraMm", 210},
           {"alturaMm", 297},
           {"carimbo",
            {{"texto", "Doc. " + std::to_string(f + 1) + " - fl. " + std::to_string(p + 1)},
             {"xMm", 10},
             {"yMm", 10},
             {"tamanhoPt", 10},
             {"fonte", "DejaVu Sans"},
             {"alinhamento", "direita"}}}});
    }
  }
  return {{"versao", 1},
          {"saida", saida},
          {"metadados", {{"titulo", "Processo"}, {"autor", "Autor"}}},
          {"paginasBase", base},
          {"paginas", paginas},
          {"marcadores", marcadores},
          {"ligacoesIndice", ligacoes}};
}

// ok is false unless the child exited normally with status 0.
struct Medida {
  bool ok = false;
  double segundos = 0;
  double memoria_mib = 0;  // peak resident set of the process
};

// Runs the command line in a child process, its standard output thrown away.
Medida medir(const std::vector<std::string>& argumentos) {
  const auto inicio = Relogio::now();
  const pid_t filho = ::fork();
  // In the child only standard output goes to /dev/null. execvp searches PATH for the program, and
  // exit code 127 after a failed exec makes the measurement not ok.
  if (filho == 0) {
    std::FILE* nulo = std::freopen("/dev/null", "w", stdout);
    (void)nulo;
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int estado = 0;
  rusage uso{};
  ::wait4(filho, &estado, 0, &uso);
  // ru_maxrss is the child's peak in KiB and is divided by 1024 to give MiB.
  return {WIFEXITED(estado) && WEXITSTATUS(estado) == 0, bench::segundos_desde(inicio),
          static_cast<double>(uso.ru_maxrss) / 1024.0};
}

// programa is this benchmark's own argv[0]: it is run again in a child with a manifest path, which
// takes main's second branch, so each export is measured as a separate process like qpdf.
void medir_gerado(const char* programa) {
  // ZAVEL_BENCH_PASTA keeps the files there for a look afterwards.
  const char* manter = std::getenv("ZAVEL_BENCH_PASTA");
  const fs::path pasta =
      manter ? fs::path(manter)
             : fs::temp_directory_path() / ("zavel-bench-exportacao-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const auto base = (pasta / "base.pdf").string();
  escrever(base, documento(2, "base"));
  std::vector<std::string> externos;
  for (int f = 0; f < kFicheiros; ++f) {
    externos.push_back((pasta / ("externo" + std::to_string(f) + ".pdf")).string());
    escrever(externos.back(), documento(kPaginasPorFicheiro, "externo" + std::to_string(f)));
  }
  const auto exportado = (pasta / "exportado.pdf").string();
  const auto json = (pasta / "manifesto.json").string();
  escrever(json, manifesto_gerado(base, externos, exportado).dump());

  // Base page 1 followed by every external file's pages 1-z builds the same page sequence without
  // stamps, links or bookmarks; --decode-level=none leaves filtered streams as they are.
  std::vector<std::string> qpdf{"qpdf",
                                "--empty",
                                "--decode-level=none",
                                "--compress-streams=y",
                                "--object-streams=generate",
                                "--pages",
                                base,
                                "1"};
  for (const auto& e : externos) {
    qpdf.push_back(e);
    qpdf.push_back("1-z");
  }
  const auto fusao = (pasta / "fundido.pdf").string();
  qpdf.push_back("--");
  qpdf.push_back(fusao);

  // The same pages without stamps: the part of the work that is a plain merge.
  auto sem_carimbos = manifesto_gerado(base, externos, (pasta / "sem-carimbos.pdf").string());
  // Removing each page's stamp leaves a manifest that differs only in its stamps.
  for (auto& p : sem_carimbos["paginas"]) p.erase("carimbo");
  const auto json_sem = (pasta / "sem-carimbos.json").string();
  escrever(json_sem, sem_carimbos.dump());

  // Alternate the runs, so a noisy moment does not fall on one side only; keep the best.
  Medida exportacao, exportacao_sem, fusao_simples;
  // The first round always stores its result; later rounds keep the faster one. The return value
  // is the new run's success, not whether it was kept.
  const auto melhor = [](Medida& atual, const Medida& nova, int volta) {
    if (volta == 0 || nova.segundos < atual.segundos) atual = nova;
    return nova.ok;
  };
  for (int volta = 0; volta < 3; ++volta) {
    // Through short-circuit evaluation a failure skips the remaining runs of that round, and the
    // function prints a message and returns.
    if (!melhor(exportacao, medir({programa, json}), volta) ||
        !melhor(exportacao_sem, medir({programa, json_sem}), volta) ||
        !melhor(fusao_simples, medir(qpdf), volta)) {
      std::printf("uma das execuções falhou\n");
      fs::remove_all(pasta);
      return;
    }
  }
  // The qpdf merge is the baseline for every ratio printed below.
  const double tamanho_q = static_cast<double>(fs::file_size(fusao));
  // 1 + 50 * 40 = 2001 pages.
  std::printf("páginas: %d de %d ficheiros\n", 1 + kFicheiros * kPaginasPorFicheiro, kFicheiros);
  std::printf(
      "qpdf --pages:               %.3f s, memória máxima %6.1f MiB, %.2f MiB (%.0f bytes)\n",
      fusao_simples.segundos, fusao_simples.memoria_mib, tamanho_q / 1048576.0, tamanho_q);
  // The targets in the printed text are only shown beside the ratios; nothing compares against
  // them.
  const auto linha = [&](const char* nome, const Medida& m, const std::string& caminho) {
    const double tamanho = static_cast<double>(fs::file_size(caminho));
    std::printf("%-27s %.3f s, memória máxima %6.1f MiB, %.2f MiB (%.0f bytes)\n", nome, m.segundos,
                m.memoria_mib, tamanho / 1048576.0, tamanho);
    std::printf(
        "  razões / fusão: tempo %.2f (alvo <= 1.5), memória %.2f (<= 2), tamanho %.3f "
        "(<= 1.2)\n",
        m.segundos / fusao_simples.segundos, m.memoria_mib / fusao_simples.memoria_mib,
        tamanho / tamanho_q);
  };
  linha("exportação com carimbos:", exportacao, exportado);
  linha("exportação sem carimbos:", exportacao_sem, (pasta / "sem-carimbos.pdf").string());
  // With ZAVEL_BENCH_PASTA set the files stay for inspection.
  if (!manter) fs::remove_all(pasta);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    medir_gerado(argv[0]);
    return 0;
  }
  // With an argument, the benchmark runs one export of that manifest in this process.
  std::ifstream f(argv[1]);
  nlohmann::json valor;
  try {
    valor = nlohmann::json::parse(f);
  } catch (const std::exception& e) {
    std::printf("JSON inválido: %s\n", e.what());
    return 1;
  }
  // A manifest that fails validation prints its error and exits with 1.
  auto m = ler_manifesto(valor);
  if (!m) {
    std::printf("%s\n", m.erro().c_str());
    return 1;
  }
  std::atomic<bool> cancelado{false};
  const auto inicio = Relogio::now();
  // The cancel flag is never set, so the export runs to its end.
  auto r = exportar_manifesto(*m, cancelado, nada, 0);
  const double t = bench::segundos_desde(inicio);
  std::printf("%s\n%.3f s, memória máxima %.1f MiB\n",
              r ? serializar_resultado_exportacao(*r).c_str() : r.erro().c_str(), t,
              bench::memoria_maxima_mib());
  // The exit code is what medir reads as success when this program runs as a child.
  return r ? 0 : 1;
}
