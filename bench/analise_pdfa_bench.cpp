// Measures the PDF analysis and the PDF/A finishing step with its save.
//
//   analise_pdfa_bench            a generated document of many pages
//   analise_pdfa_bench F.pdf ...  one line per file: the analysis answer and its time

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "comum/base64.hpp"
#include "medicao.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/pdfa.hpp"

using namespace zavel;
using Relogio = std::chrono::steady_clock;

namespace {

// Pages with their own text stream and font, and an outline of one item per page, whose
// Next links make a long reference chain for the signature walk.
std::string documento_grande(int paginas) {
  // Starts from qpdf's empty document, whose catalog already holds the /Pages root read below.
  QPDF q;
  q.emptyPDF();
  // One indirect font object is shared by every page's /F1 entry, so the document carries a single
  // font however many pages it has.
  auto fonte = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  auto kids = QPDFObjectHandle::newArray();
  auto paginas_raiz = q.getRoot().getKey("/Pages");
  std::vector<QPDFObjectHandle> itens;
  for (int i = 0; i < paginas; ++i) {
    std::ostringstream texto;
    // Forty text lines per page, with the baseline stepping down by 18 from 800 to 800 - 39 * 18 =
    // 98.
    for (int linha = 0; linha < 40; ++linha) {
      texto << "BT /F1 10 Tf 50 " << 800 - linha * 18 << " Td (Pagina " << i << " linha " << linha
            << " de um documento de teste.) Tj ET\n";
    }
    auto conteudo = q.newStream(texto.str());
    auto pagina = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595.28 841.89] >>"));
    // Each page points at the page tree root here, but the root's /Kids and /Count are only set
    // after the loop.
    pagina.replaceKey("/Parent", paginas_raiz);
    pagina.replaceKey("/Contents", conteudo);
    auto recursos = QPDFObjectHandle::newDictionary();
    recursos.replaceKey("/Font", QPDFObjectHandle::parse("<< >>"));
    recursos.getKey("/Font").replaceKey("/F1", fonte);
    pagina.replaceKey("/Resources", recursos);
    kids.appendItem(pagina);
    // The outline item is made indirect so that its neighbours' /Prev and /Next entries can refer
    // to it.
    auto item = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newString("Pagina " + std::to_string(i)));
    item.replaceKey("/Dest",
                    QPDFObjectHandle::newArray({pagina, QPDFObjectHandle::newName("/Fit")}));
    itens.push_back(item);
  }
  paginas_raiz.replaceKey("/Kids", kids);
  paginas_raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(paginas));
  // The second loop chains the items in page order; the first item gets no /Prev and the last gets
  // no /Next. With 800 pages that gives 799 /Next links.
  auto contornos = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
  for (std::size_t i = 0; i < itens.size(); ++i) {
    itens[i].replaceKey("/Parent", contornos);
    if (i > 0) itens[i].replaceKey("/Prev", itens[i - 1]);
    if (i + 1 < itens.size()) itens[i].replaceKey("/Next", itens[i + 1]);
  }
  contornos.replaceKey("/First", itens.front());
  contornos.replaceKey("/Last", itens.back());
  q.getRoot().replaceKey("/Outlines", contornos);
  return pdf::gravar_pdf_em_bytes(q).valor();
}

void medir_documento_gerado() {
  constexpr int kPaginas = 800;
  const auto bytes = documento_grande(kPaginas);
  // The base64 text is built once, before any timing, so the measured time is the analysis alone.
  const auto base64 = codificar_base64(bytes);
  std::printf("documento gerado: %d páginas, %.1f MiB\n", kPaginas, bytes.size() / 1048576.0);

  constexpr int kRepeticoes = 5;
  auto inicio = Relogio::now();
  // The answer is thrown away; the printed figure is the mean of five runs.
  for (int i = 0; i < kRepeticoes; ++i) (void)pdf::analisar_pdf_base64(base64);
  std::printf("analisar_pdf_base64: %.1f ms por análise\n",
              1000 * bench::segundos_desde(inicio) / kRepeticoes);

  inicio = Relogio::now();
  std::size_t tamanho = 0;
  for (int i = 0; i < kRepeticoes; ++i) {
    // Each round reloads from the saved bytes, so aplicar_pdfa always works on an unconverted
    // document and the load is part of the measured time.
    auto doc = pdf::carregar_pdf_de_bytes(bytes, "bench").valor();
    // A false answer aborts the run rather than timing a finishing step that did not happen.
    if (!pdf::aplicar_pdfa(*doc.qpdf,
                           pdf::Metadados{"Título", "Autor", "Assunto", {"a"}, "pt-PT", "zavel"}))
      std::abort();
    // Only the size from the last round is kept for the report.
    tamanho = pdf::gravar_pdf_em_bytes(*doc.qpdf).valor().size();
  }
  std::printf("carregar + aplicar_pdfa + gravar: %.1f ms (%.1f MiB escritos)\n",
              1000 * bench::segundos_desde(inicio) / kRepeticoes, tamanho / 1048576.0);
  std::printf("memória máxima: %.1f MiB\n", bench::memoria_maxima_mib());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    medir_documento_gerado();
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    // Reading the file and encoding it to base64 happen before the clock starts.
    const auto base64 = codificar_base64(bench::ler_ficheiro(argv[i]));
    const auto inicio = Relogio::now();
    const auto r = pdf::analisar_pdf_base64(base64);
    const double ms = 1000 * bench::segundos_desde(inicio);
    // Each line is tab-separated: the path, then either the answer as JSON or the error text, then
    // the time.
    std::printf("%s\t%s\t%.1f ms\n", argv[i],
                r ? pdf::para_json(*r).dump().c_str() : r.erro().c_str(), ms);
  }
  std::printf("memória máxima: %.1f MiB\n", bench::memoria_maxima_mib());
  return 0;
}
