#include "pdf/base/fim_streams.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/FileInputSource.hh>
#include <string_view>
#include <vector>

#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/qpdf.hpp"
#include "platform/ficheiro_posicionado.hpp"

namespace zavel::pdf {
namespace {

constexpr std::string_view kEndstream = "endstream";

std::string ler(InputSource& fonte, qpdf_offset_t inicio, std::size_t n) {
  std::string bytes(n, '\0');
  fonte.seek(inicio, SEEK_SET);
  bytes.resize(fonte.read(bytes.data(), n));
  return bytes;
}

// Where the cross-reference section starts: `startxref`'s number near the end of the file.
qpdf_offset_t inicio_xref(InputSource& fonte) {
  fonte.seek(0, SEEK_END);
  const qpdf_offset_t tamanho = fonte.tell();
  const qpdf_offset_t inicio = std::max<qpdf_offset_t>(0, tamanho - 1024);
  const std::string cauda = ler(fonte, inicio, static_cast<std::size_t>(tamanho - inicio));
  const auto p = cauda.rfind("startxref");
  if (p == std::string::npos) return tamanho;
  return inicio + static_cast<qpdf_offset_t>(p);
}

// Offsets of the line feeds to turn into CR. Every object the writer put at the top level
// runs from its offset to the next one's (the last to `startxref`) and a stream ends with
// "\nendstream\nendobj\n", so the last `endstream` of that range is the stream's own.
std::vector<qpdf_offset_t> quebras_apos_cr(std::shared_ptr<InputSource> fonte) {
  auto escrito_ptr = novo_qpdf();
  QPDF& escrito = *escrito_ptr;
  escrito.processInputSource(fonte);
  std::vector<std::pair<qpdf_offset_t, QPDFObjGen>> objetos;
  for (const auto& [objeto, entrada] : escrito.getXRefTable()) {
    if (entrada.getType() == 1) objetos.emplace_back(entrada.getOffset(), objeto);
  }
  std::sort(objetos.begin(), objetos.end());
  const qpdf_offset_t fim_objetos = std::max(inicio_xref(*fonte), fonte->tell());
  std::vector<qpdf_offset_t> quebras;
  for (std::size_t i = 0; i < objetos.size(); ++i) {
    const qpdf_offset_t inicio = objetos[i].first;
    qpdf_offset_t fim = i + 1 < objetos.size() ? objetos[i + 1].first : inicio_xref(*fonte);
    if (fim <= inicio) fim = fim_objetos;
    const qpdf_offset_t janela = std::max(inicio, fim - 64);
    const std::string cauda = ler(*fonte, janela, static_cast<std::size_t>(fim - janela));
    const auto e = cauda.rfind(kEndstream);
    if (e == std::string::npos || e < 2 || cauda.compare(e - 2, 2, "\r\n") != 0) continue;
    // Only now parse the object: a stream whose data end in CR, so that line feed is not
    // the data's own.
    auto objeto = escrito.getObjectByObjGen(objetos[i].second);
    if (!objeto.isStream()) continue;
    auto dados = objeto.getRawStreamData();
    if (dados->getSize() == 0 || dados->getBuffer()[dados->getSize() - 1] != '\r') continue;
    quebras.push_back(janela + static_cast<qpdf_offset_t>(e) - 1);
  }
  return quebras;
}

}  // namespace

Resultado<void> terminar_streams_sem_cr(std::string& pdf) {
  auto buffer = std::make_shared<Buffer>(reinterpret_cast<unsigned char*>(pdf.data()),
                                         pdf.size());  // read in place, not copied
  auto fonte = std::make_shared<BufferInputSource>("escrito", buffer.get());
  for (auto p : quebras_apos_cr(fonte)) pdf[static_cast<std::size_t>(p)] = '\r';
  return {};
}

Resultado<void> terminar_streams_sem_cr(const platform::FicheiroAberto& pdf) {
  // qpdf reads through a stream of its own over a second descriptor of the same file.
  const int copia = ::dup(pdf.descritor());
  if (copia < 0) return falha(std::strerror(errno));
  FILE* leitura = ::fdopen(copia, "rb");
  if (leitura == nullptr) {
    ::close(copia);
    return falha(std::strerror(errno));
  }
  auto fonte = std::make_shared<FileInputSource>();
  fonte->setFile("escrito", leitura, true);
  const auto quebras = quebras_apos_cr(fonte);
  for (auto p : quebras) {
    auto escrito = platform::escrever_em(pdf, static_cast<std::uint64_t>(p), "\r");
    if (!escrito) return escrito;
  }
  return {};
}

}  // namespace zavel::pdf
