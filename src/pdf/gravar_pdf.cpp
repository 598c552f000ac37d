#include "pdf/gravar_pdf.hpp"

#include <cstdlib>
#include <exception>
#include <optional>

#include "comum/hex.hpp"
#include "pdf/fim_streams.hpp"

namespace zavel::pdf {
namespace {

// The second identifier the document holds, when its `ID` is a pair of strings.
std::optional<std::string> segundo_identificador(QPDF& qpdf) {
  auto id = qpdf.getTrailer().getKey("/ID");
  if (!id.isArray() || id.getArrayNItems() != 2) return std::nullopt;
  auto segundo = id.getArrayItem(1);
  if (!segundo.isString()) return std::nullopt;
  return segundo.getStringValue();
}

// QPDFWriter keeps the first identifier but always generates the second. Put the
// document's own back into the trailer the file ends with: the dictionary of the last
// cross-reference stream. Only its own object starts before the ID, and nothing points past
// that start (startxref points at it, its /Length counts only its data), so the
// identifier may change length without moving any offset a reader uses.
void repor_segundo_identificador(std::string& pdf, const std::string& segundo) {
  const auto startxref = pdf.rfind("startxref");
  if (startxref == std::string::npos) return;
  const auto inicio_xref = std::strtoull(pdf.c_str() + startxref + 9, nullptr, 10);
  if (inicio_xref >= startxref) return;
  const auto id = pdf.find("/ID [<", inicio_xref);
  if (id == std::string::npos || id >= startxref) return;
  const auto fim_primeiro = pdf.find('>', id);
  if (fim_primeiro == std::string::npos || pdf.compare(fim_primeiro + 1, 1, "<") != 0) return;
  const auto inicio = fim_primeiro + 2;
  const auto fim = pdf.find('>', inicio);
  if (fim == std::string::npos || fim > startxref) return;
  pdf.replace(inicio, fim - inicio, codificar_hex(segundo));
}

}  // namespace

Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf) {
  return gravar_pdf_em_bytes(qpdf, std::string());
}

Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf, const std::string& versao) {
  try {
    // QPDFWriter writes `Size` only when the trailer has one; the trailer that qpdf rebuilds
    // from a damaged file may lack it, and the file written would not open again.
    auto trailer = qpdf.getTrailer();
    if (!trailer.hasKey("/Size")) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
    QPDFWriter escritor(qpdf);
    escritor.setOutputMemory();
    escritor.setObjectStreamMode(qpdf_o_generate);
    escritor.setNewlineBeforeEndstream(true);
    escritor.setCompressStreams(false);
    escritor.setDecodeLevel(qpdf_dl_none);
    escritor.setPreserveEncryption(false);
    if (!versao.empty()) escritor.forcePDFVersion(versao);
    escritor.write();
    auto buffer = escritor.getBufferSharedPointer();
    std::string pdf(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    if (auto segundo = segundo_identificador(qpdf)) repor_segundo_identificador(pdf, *segundo);
    auto sem_cr = terminar_streams_sem_cr(pdf);
    if (!sem_cr) return sem_cr.erro_como_valor();
    return pdf;
  } catch (const std::exception& e) {
    return falha(e.what());
  }
}

}  // namespace zavel::pdf
