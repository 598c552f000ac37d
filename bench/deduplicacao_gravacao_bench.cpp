// Deduplication and atomic save of a large export: a document of many pages where every
// page carries its own copy of the same image, font and form streams, as an export of
// pieces that share a letterhead does, plus a scan of its own. Prints the time of each step,
// the peak memory and the size written, and how much the save alone adds to the memory
// against the file's size, beside qpdf rewriting the same file.
//
//   deduplicacao_gravacao_bench [pages] [destination folder]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <random>
#include <string>

#include "pdf/base/gravar_pdf.hpp"
#include "pdf_export/deduplicacao_streams.hpp"
#include "pdf_export/gravacao_atomica.hpp"

namespace {

using Relogio = std::chrono::steady_clock;

double segundos_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

long pico_memoria_kib() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss;
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in KiB.
long estado_kib(const std::string& campo) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.rfind(campo, 0) == 0) return std::atol(linha.c_str() + campo.size());
  }
  return -1;
}

// Lowers the process's recorded peak resident set to the current one (Linux).
void reiniciar_pico() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string bytes_aleatorios(std::size_t n, unsigned semente) {
  std::mt19937 aleatorio(semente);
  std::string bytes(n, '\0');
  for (auto& c : bytes) c = static_cast<char>(aleatorio());
  return bytes;
}

// Each page gets fresh copies of the shared streams, the way pages imported from separate
// files arrive; only the page's own content stream differs.
void construir(QPDF& qpdf, int paginas) {
  qpdf.emptyPDF();
  const std::string imagem = bytes_aleatorios(60 * 1024, 1);  // already compressed data
  const std::string fonte = bytes_aleatorios(24 * 1024, 2);
  const std::string formulario = "q 0.5 g 0 800 595 42 re f Q BT /F1 12 Tf 40 815 Td (zavel) Tj ET";
  QPDFPageDocumentHelper documento(qpdf);
  for (int i = 0; i < paginas; ++i) {
    auto img = qpdf.newStream(imagem);
    img.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    img.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    img.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(128));
    img.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(160));
    img.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    img.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    img.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
    auto ficheiro_fonte = qpdf.newStream(fonte);
    ficheiro_fonte.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(24 * 1024));
    auto forma = qpdf.newStream(formulario);
    forma.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    forma.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    forma.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 595 842]"));

    auto descritor = QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /Zavel /Flags 32 /ItalicAngle 0 /Ascent 900 "
        "/Descent -200 /CapHeight 700 /StemV 80 /FontBBox [0 -200 1000 900] >>");
    descritor.replaceKey("/FontFile2", ficheiro_fonte);
    auto tipo_letra = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /TrueType /BaseFont /Zavel /FirstChar 32 /LastChar 32 "
        "/Widths [250] >>");
    tipo_letra.replaceKey("/FontDescriptor", qpdf.makeIndirectObject(descritor));

    auto recursos = QPDFObjectHandle::parse("<< /XObject << >> /Font << >> >>");
    recursos.getKey("/XObject").replaceKey("/Im1", img);
    recursos.getKey("/XObject").replaceKey("/Fm1", forma);
    recursos.getKey("/Font").replaceKey("/F1", qpdf.makeIndirectObject(tipo_letra));
    auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    pagina.replaceKey("/Resources", recursos);
    pagina.replaceKey(
        "/Contents",
        qpdf.newStream("q 128 0 0 160 40 600 cm /Im1 Do Q /Fm1 Do BT /F1 10 Tf 40 40 Td (" +
                       std::to_string(i + 1) + ") Tj ET"));
    // The page's own scan: different on every page, so the file grows with the pages.
    auto digitalizacao = qpdf.newStream(bytes_aleatorios(16 * 1024, 100 + i));
    digitalizacao.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    recursos.getKey("/XObject").replaceKey("/Im2", digitalizacao);
    documento.addPage(QPDFPageObjectHelper(qpdf.makeIndirectObject(pagina)), false);
  }
}

// Peak memory (KiB) and time of a command run in a child process.
std::pair<long, double> medir_comando(const std::string& comando) {
  const auto inicio = Relogio::now();
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::execl("/bin/sh", "sh", "-c", comando.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int estado = 0;
  rusage uso{};
  ::wait4(filho, &estado, 0, &uso);
  return {WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? uso.ru_maxrss : -1,
          segundos_desde(inicio)};
}

std::size_t contar_streams(QPDF& qpdf) {
  std::size_t n = 0;
  for (auto& objeto : qpdf.getAllObjects()) n += objeto.isStream() ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int paginas = argc > 1 ? std::atoi(argv[1]) : 3000;
  const std::filesystem::path pasta =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const auto saida = pasta / "zavel-bench-deduplicacao.pdf";

  QPDF qpdf;
  auto inicio = Relogio::now();
  construir(qpdf, paginas);
  std::printf("pages %d, objects %zu, built in %.3f s\n", paginas, qpdf.getObjectCount(),
              segundos_desde(inicio));

  const std::size_t streams_antes = contar_streams(qpdf);
  inicio = Relogio::now();
  zavel::pdf_export::deduplicar_streams(qpdf);
  const double tempo_deduplicacao = segundos_desde(inicio);
  std::printf("deduplicar_streams: %.3f s (%zu streams before, %zu after)\n", tempo_deduplicacao,
              streams_antes, contar_streams(qpdf));

  std::atomic<bool> cancelado{false};
  reiniciar_pico();
  const long antes_kib = estado_kib("VmRSS:");
  inicio = Relogio::now();
  auto gravado = zavel::pdf_export::gravar_pdf_atomico(
      zavel::pdf_export::caminho_temporario_exportacao(saida), qpdf, cancelado, saida);
  if (!gravado) {
    std::fprintf(stderr, "%s\n", gravado.erro().c_str());
    return 1;
  }
  const double tempo_gravacao = segundos_desde(inicio);
  const long acrescimo_kib = estado_kib("VmHWM:") - antes_kib;
  const auto tamanho = std::filesystem::file_size(saida);
  std::printf("gravar_pdf_atomico: %.3f s\n", tempo_gravacao);
  std::printf("saved %ju bytes to %s\n", static_cast<std::uintmax_t>(tamanho), saida.c_str());
  std::printf("peak memory (ru_maxrss): %ld KiB\n", pico_memoria_kib());
  std::printf("memory added by the save: %ld KiB = %.2f x the file's size\n", acrescimo_kib,
              acrescimo_kib * 1024.0 / static_cast<double>(tamanho));

  // The peer: qpdf reads the same file and writes it again, object streams as ours.
  const auto copia = pasta / "zavel-bench-deduplicacao-qpdf.pdf";
  const auto [pico_qpdf, tempo_qpdf] =
      medir_comando("qpdf --object-streams=generate --compress-streams=n --decode-level=none '" +
                    saida.string() + "' '" + copia.string() + "'");
  if (pico_qpdf < 0) {
    std::printf("qpdf failed\n");
  } else {
    std::printf(
        "qpdf rewrite of the same file: %.3f s, peak memory %ld KiB = %.2f x the file's "
        "size\n",
        tempo_qpdf, pico_qpdf, pico_qpdf * 1024.0 / static_cast<double>(tamanho));
    std::printf("ratio save / qpdf: time %.2f, memory (added by the save / qpdf's peak) %.2f\n",
                tempo_gravacao / tempo_qpdf, static_cast<double>(acrescimo_kib) / pico_qpdf);
  }
  // For comparison, the whole file serialised in memory first, as a save once did.
  reiniciar_pico();
  const long antes_memoria_kib = estado_kib("VmRSS:");
  inicio = Relogio::now();
  const auto em_memoria = zavel::pdf::gravar_pdf_em_bytes(qpdf);
  std::printf("the same serialised in memory: %.3f s, memory added %ld KiB = %.2f x the size\n",
              segundos_desde(inicio), estado_kib("VmHWM:") - antes_memoria_kib,
              (estado_kib("VmHWM:") - antes_memoria_kib) * 1024.0 / static_cast<double>(tamanho));
  std::filesystem::remove(saida);
  std::filesystem::remove(copia);
  return 0;
}
