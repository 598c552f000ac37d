/*
 * Attaches an XMP packet to the catalog as its Metadata stream, either compressed through
 * adicionar_stream or stored as given, then tags the stream with its Type and Subtype.
 */
#include "pdf/base/stream_metadados.hpp"

#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/objetos_novos.hpp"

namespace zavel::pdf {

Resultado<void> adicionar_metadados_xmp(QPDF& documento, std::string pacote,
                                        GuardarMetadados guardar) {
  auto catalogo = ler_dicionario(documento.getRoot());
  // The catalog is checked first, so a catalog that is not a dictionary fails before any stream is
  // created.
  if (!catalogo) return catalogo.erro_como_valor();
  QPDFObjectHandle stream;
  if (guardar == GuardarMetadados::comprimido) {
    auto comprimido =
        adicionar_stream(documento, QPDFObjectHandle::newDictionary(), std::move(pacote));
    if (!comprimido) return comprimido.erro_como_valor();
    stream = *comprimido;
  } else {
    stream = documento.newStream(std::move(pacote));
  }
  stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  catalogo->replaceKey("/Metadata", stream);
  return {};
}

}  // namespace zavel::pdf
