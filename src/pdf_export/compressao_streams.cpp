/*
 * Deflates the document's unfiltered streams in place, but only when doing so saves enough bytes.
 */
#include "pdf_export/compressao_streams.hpp"

#include <exception>

#include "pdf/base/objetos_novos.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

// Any stream with a Filter key stays as it is. So do metadata, cross-reference and object streams,
// judged by their Type.
bool fica_como_esta(Objeto dicionario) {
  if (dicionario.hasKey("/Filter")) return true;
  auto tipo = dicionario.getKey("/Type");
  return tipo.isName() && (tipo.getName() == "/Metadata" || tipo.getName() == "/XRef" ||
                           tipo.getName() == "/ObjStm");
}

}  // namespace

void comprimir_streams_sem_filtro(QPDF& documento) {
  for (auto& objeto : documento.getAllObjects()) {
    if (!objeto.isStream() || fica_como_esta(objeto.getDict())) continue;
    try {
      auto dados = objeto.getRawStreamData();
      const std::string_view bytes(reinterpret_cast<const char*>(dados->getBuffer()),
                                   dados->getSize());
      auto comprimido = pdf::deflate_zlib(bytes);
      // A failed deflate keeps the raw data. A result that saves 19 bytes or fewer also keeps the
      // raw data.
      if (!comprimido || comprimido->size() + 19 >= bytes.size()) continue;
      objeto.replaceStreamData(*comprimido, Objeto::newName("/FlateDecode"), Objeto::newNull());
    } catch (const std::exception&) {
      // Unreadable data: the save meets it again and says so.
    }
  }
}

}  // namespace zavel::pdf_export
