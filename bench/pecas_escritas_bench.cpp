// Builds written pieces and compares them, in the same run, with the same pages made by
// ReportLab (Debian's python3-reportlab) in the same TrueType font.
//
//   pecas_escritas_bench [--folhas N] [--textos N] [--saida PASTA]
//   pecas_escritas_bench payload.json
//
// Without a payload:
// - growth: pieces of N and 4N text sheets (N = 1,000) of 5 texts each, each built in its own
//   process, best of three; prints time(4N) / time(N), which a cost linear in the sheets
//   keeps near 4, and the peak memory of the larger piece against its output's size;
// - equal work against ReportLab: N sheets of N texts (--folhas, --textos; 500 x 40), where
//   the piece reads its font and embeds a subset for every text sheet, as ReportLab does when
//   each sheet is its own document, the sheets then merged into one file (pikepdf); prints
//   both times, both peak memories and the ratio;
// - a piece of text sheets plus stamped external sheets, for the whole builder.
// With a payload file: builds that piece through the command body and prints its answer.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "medicao.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf/comandos/comandos_pdf.hpp"
#include "pdf/pdfa.hpp"
#include "pdf/writer/gravar_peca.hpp"

namespace {

namespace fs = std::filesystem;
using zavel::bench::memoria_maxima_mib;
using zavel::bench::segundos_desde;
using Relogio = std::chrono::steady_clock;

const char kFonte[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The same text and position in both programs.
std::string texto(int folha, int linha) {
  return "Folha " + std::to_string(folha + 1) + ", linha " + std::to_string(linha + 1) +
         ": requerimento de ação — prazo de contestação e citação";
}
double y_mm(int linha) {
  return 20 + 6.5 * linha;
}

// An external PDF of `paginas` A4 pages with a little drawing each.
std::string pdf_externo(int paginas) {
  QPDF qpdf;
  qpdf.emptyPDF();
  for (int p = 0; p < paginas; ++p) {
    auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    std::ostringstream conteudo;
    for (int i = 0; i < 40; ++i)
      conteudo << "56 " << (800 - 18 * i) << " m 540 " << (800 - 18 * i) << " l S\n";
    pagina.replaceKey("/Contents", qpdf.newStream(conteudo.str()));
    pagina.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    qpdf.addPage(qpdf.makeIndirectObject(pagina), false);
  }
  QPDFWriter escritor(qpdf);
  escritor.setOutputMemory();
  escritor.write();
  auto b = escritor.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

zavel::pdf::ExportarPecaPayload peca(int folhas, int textos,
                                     const std::vector<std::string>& externos,
                                     const std::string& perfil) {
  zavel::pdf::ExportarPecaPayload p;
  p.titulo = "Peça de medição";
  p.fonteTtf = kFonte;
  p.perfilIcc = perfil;
  for (int f = 0; f < folhas; ++f) {
    zavel::pdf::FolhaPayload folha;
    folha.tipoFolha = "texto";
    folha.larguraMm = 210;
    folha.alturaMm = 297;
    for (int t = 0; t < textos; ++t) folha.textos.push_back({texto(f, t), 20, y_mm(t), 11});
    p.folhas.push_back(std::move(folha));
  }
  for (const auto& externo : externos) {
    zavel::pdf::FolhaPayload folha;
    folha.tipoFolha = "anexo";
    folha.larguraMm = 210;
    folha.alturaMm = 297;
    folha.pdfExterno = externo;
    folha.carimboAtivo = true;
    p.folhas.push_back(std::move(folha));
  }
  p.indice = {{"Início", 1, 0}};
  return p;
}

struct Medida {
  double segundos = 0;
  std::size_t bytes = 0;
};

// Built and written to its destination as the program does, through a temporary there.
Medida construir(zavel::pdf::ExportarPecaPayload p, const fs::path& saida) {
  p.destino = saida.string();
  const auto inicio = Relogio::now();
  auto escrito = zavel::pdf::gravar_peca_pdf(std::move(p));
  const double s = segundos_desde(inicio);
  if (!escrito) {
    std::cerr << "erro: " << escrito.erro() << "\n";
    std::exit(1);
  }
  return {s, static_cast<std::size_t>(fs::file_size(saida))};
}

// The build in a child process of its own, so that its peak memory is its alone.
struct MedidaProcesso {
  Medida medida;
  double memoria_mib = 0;
};

MedidaProcesso construir_em_processo(zavel::pdf::ExportarPecaPayload p, const fs::path& saida) {
  int tubo[2];
  if (::pipe(tubo) != 0) std::exit(1);
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(tubo[0]);
    const auto m = construir(std::move(p), saida);
    const std::string linha = std::to_string(m.segundos) + " " + std::to_string(m.bytes);
    (void)!::write(tubo[1], linha.data(), linha.size());
    ::_exit(0);
  }
  ::close(tubo[1]);
  std::string linha;
  char bloco[128];
  for (ssize_t n; (n = ::read(tubo[0], bloco, sizeof bloco)) > 0;) linha.append(bloco, n);
  ::close(tubo[0]);
  int estado = 0;
  rusage uso{};
  ::wait4(filho, &estado, 0, &uso);
  MedidaProcesso r;
  std::istringstream(linha) >> r.medida.segundos >> r.medida.bytes;
  r.memoria_mib = static_cast<double>(uso.ru_maxrss) / 1024.0;
  return r;
}

constexpr char kReportLab[] = R"PY(
import io, resource, sys, time
import pikepdf
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
fonte, saida, folhas, textos = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
mm = 2.834646
inicio = time.perf_counter()
final = pikepdf.Pdf.new()
fontes = []
for f in range(folhas):
    # Each sheet its own document: the font read again and its own subset embedded.
    pdfmetrics.registerFont(TTFont('DejaVu', fonte))
    b = io.BytesIO()
    c = canvas.Canvas(b, pagesize=(210 * mm, 297 * mm))
    for t in range(textos):
        c.setFont('DejaVu', 11)
        c.drawString(20 * mm, (297 - (20 + 6.5 * t)) * mm,
                     'Folha %d, linha %d: requerimento de ação — prazo de contestação e citação' % (f + 1, t + 1))
    c.showPage()
    c.save()
    folha = pikepdf.Pdf.open(io.BytesIO(b.getvalue()))
    fontes.append(folha)
    final.pages.extend(folha.pages)
final.save(saida)
print(time.perf_counter() - inicio, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0)
)PY";

// ReportLab's own time (inside the interpreter) and the whole process's, or none.
struct MedidaReportLab {
  double segundos = 0;
  double segundos_processo = 0;
  std::size_t bytes = 0;
  double memoria_mib = 0;
  bool ok = false;
};

MedidaReportLab reportlab(const fs::path& pasta, int folhas, int textos) {
  MedidaReportLab m;
  const auto script = pasta / "reportlab_paginas.py";
  const auto saida = pasta / "reportlab.pdf";
  zavel::bench::escrever_ficheiro(script, kReportLab);
  const std::string comando = "/usr/bin/python3 '" + script.string() + "' '" + kFonte + "' '" +
                              saida.string() + "' " + std::to_string(folhas) + " " +
                              std::to_string(textos) + " 2>&1";
  const auto inicio = Relogio::now();
  FILE* tubo = ::popen(comando.c_str(), "r");
  if (!tubo) return m;
  std::string texto_saida;
  char bloco[512];
  while (std::fgets(bloco, sizeof bloco, tubo)) texto_saida += bloco;
  const int estado = ::pclose(tubo);
  m.segundos_processo = segundos_desde(inicio);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
    std::cerr << "ReportLab falhou: " << texto_saida << "\n";
    return m;
  }
  // The script prints its own time and peak memory: a child forked from this process would
  // report this process's memory as its own.
  std::istringstream linha(texto_saida);
  linha >> m.segundos >> m.memoria_mib;
  std::error_code erro;
  m.bytes = fs::file_size(saida, erro);
  m.ok = true;
  return m;
}

int com_payload(const char* caminho) {
  auto valor = nlohmann::json::parse(zavel::bench::ler_ficheiro(caminho), nullptr, false);
  if (valor.is_discarded()) {
    std::cerr << "JSON inválido: " << caminho << "\n";
    return 1;
  }
  // Moved, as the command channel does: a copy would recurse once per level of nesting.
  auto argumentos = nlohmann::json::object();
  argumentos["payload"] = std::move(valor);
  const auto inicio = Relogio::now();
  auto resposta = zavel::pdf::comando_exportar_peca_escrita_pdfa(argumentos);
  const double s = segundos_desde(inicio);
  if (resposta) {
    std::printf("resposta: %s\n", resposta->dump().c_str());
  } else {
    std::printf("erro: %s\n", resposta.erro().c_str());
  }
  std::printf("tempo %.3f s, memória máxima %.1f MiB\n", s, memoria_maxima_mib());
  return resposta ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int folhas = 500, textos = 40;
  std::optional<fs::path> pasta_saida;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--folhas" && i + 1 < argc) {
      folhas = std::atoi(argv[++i]);
    } else if (a == "--textos" && i + 1 < argc) {
      textos = std::atoi(argv[++i]);
    } else if (a == "--saida" && i + 1 < argc) {
      pasta_saida = argv[++i];
    } else {
      return com_payload(argv[i]);
    }
  }

  const fs::path pasta = pasta_saida.value_or(fs::temp_directory_path() /
                                              ("zavel-bench-pecas-" + std::to_string(::getpid())));
  fs::create_directories(pasta);
  const auto perfil = pasta / "srgb.icc";
  zavel::bench::escrever_ficheiro(
      perfil, std::string(reinterpret_cast<const char*>(zavel::pdf::PERFIL_SRGB_EMBUTIDO.data()),
                          zavel::pdf::PERFIL_SRGB_EMBUTIDO.size()));
  std::vector<std::string> externos;
  for (int i = 0; i < 5; ++i) {
    const auto caminho = pasta / ("externo" + std::to_string(i) + ".pdf");
    zavel::bench::escrever_ficheiro(caminho, pdf_externo(20));
    externos.push_back(caminho.string());
  }

  // Growth with the number of sheets: the two sizes in turn, each its best time of three, so
  // that a busy moment of the machine weighs on neither alone.
  constexpr int kFolhasCrescimento = 1000;
  constexpr int kRepeticoes = 3;
  MedidaProcesso menor, maior;
  for (int r = 0; r < kRepeticoes; ++r) {
    for (auto [folhas, melhor] :
         {std::pair{kFolhasCrescimento, &menor}, std::pair{4 * kFolhasCrescimento, &maior}}) {
      const auto m =
          construir_em_processo(peca(folhas, 5, {}, perfil.string()),
                                pasta / ("crescimento" + std::to_string(folhas) + ".pdf"));
      // The best time, but the highest peak memory.
      const double memoria = std::max(m.memoria_mib, r == 0 ? 0.0 : melhor->memoria_mib);
      if (r == 0 || m.medida.segundos < melhor->medida.segundos) *melhor = m;
      melhor->memoria_mib = memoria;
    }
  }
  const double saida_mib = maior.medida.bytes / 1048576.0;
  std::printf("%d folhas: %.3f s, %.2f MiB, memória máxima %.1f MiB\n", kFolhasCrescimento,
              menor.medida.segundos, menor.medida.bytes / 1048576.0, menor.memoria_mib);
  std::printf("%d folhas: %.3f s, %.2f MiB, memória máxima %.1f MiB\n", 4 * kFolhasCrescimento,
              maior.medida.segundos, saida_mib, maior.memoria_mib);
  std::printf("razão tempo(%d)/tempo(%d): %.2f (alvo <= 4.5)\n", 4 * kFolhasCrescimento,
              kFolhasCrescimento, maior.medida.segundos / menor.medida.segundos);
  const double excesso_mib = maior.memoria_mib - saida_mib;
  std::printf("memória máxima de %d folhas - tamanho da saída: %.1f MiB (alvo <= 100: %s)\n",
              4 * kFolhasCrescimento, excesso_mib, excesso_mib <= 100 ? "cumprido" : "falhado");

  // Equal work against ReportLab.
  const auto so_texto =
      construir_em_processo(peca(folhas, textos, {}, perfil.string()), pasta / "texto.pdf");
  std::printf("zavel, %d folhas de texto x %d textos: %.3f s, %.2f MiB, memória máxima %.1f MiB\n",
              folhas, textos, so_texto.medida.segundos, so_texto.medida.bytes / 1048576.0,
              so_texto.memoria_mib);
  const auto rl = reportlab(pasta, folhas, textos);
  if (rl.ok) {
    std::printf(
        "ReportLab, as mesmas páginas, uma fonte por folha: %.3f s (processo %.3f s), %.2f MiB, "
        "memória máxima %.1f MiB\n",
        rl.segundos, rl.segundos_processo, rl.bytes / 1048576.0, rl.memoria_mib);
    std::printf("razão zavel/ReportLab: tempo %.2f, tamanho %.2f, memória máxima %.2f\n",
                so_texto.medida.segundos / rl.segundos,
                static_cast<double>(so_texto.medida.bytes) / static_cast<double>(rl.bytes),
                so_texto.memoria_mib / rl.memoria_mib);
  }

  const auto completa =
      construir_em_processo(peca(folhas, textos, externos, perfil.string()), pasta / "peca.pdf");
  std::printf(
      "peça completa: %d folhas de texto x %d textos + %zu externos de 20 páginas carimbadas: "
      "%.3f s, %.2f MiB, memória máxima %.1f MiB\n",
      folhas, textos, externos.size(), completa.medida.segundos, completa.medida.bytes / 1048576.0,
      completa.memoria_mib);
  if (!pasta_saida) fs::remove_all(pasta);
  return 0;
}
