/*
 * Adds new indirect objects and streams to a qpdf document. adicionar_stream makes the stream,
 * copies the given dictionary's keys into it and passes the content to definir_conteudo_stream.
 * That function keeps a filter the dictionary already names, or else chooses between Flate and raw
 * storage.
 */
#include "pdf/objetos_novos.hpp"

#include <zlib.h>

namespace zavel::pdf {

QPDFObjectHandle adicionar_objeto(QPDF& qpdf, QPDFObjectHandle objeto) {
  // qpdf numbers a new indirect object max + 1, generation 0.
  return qpdf.makeIndirectObject(objeto);
}

Resultado<std::string> deflate_zlib(std::string_view dados) {
  // compressBound gives zlib's worst-case output size, so one compress2 call is enough. The string
  // is then cut to the bytes actually written, and a zlib error is returned as its message text.
  uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
  std::string saida(tamanho, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                           reinterpret_cast<const Bytef*>(dados.data()),
                           static_cast<uLong>(dados.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) return falha(zError(rc));
  saida.resize(tamanho);
  return saida;
}

Resultado<void> definir_conteudo_stream(QPDFObjectHandle stream, std::string conteudo) {
  const auto null = QPDFObjectHandle::newNull();
  // When /Filter is already present, the content is stored as given under that filter and its
  // DecodeParms, so it must already be encoded that way.
  if (stream.getDict().hasKey("/Filter")) {
    stream.replaceStreamData(conteudo, stream.getDict().getKey("/Filter"),
                             stream.getDict().getKey("/DecodeParms"));
    return {};
  }
  auto comprimido = deflate_zlib(conteudo);
  if (!comprimido) return comprimido.erro_como_valor();
  // Flate is kept only when it saves more than 19 bytes: 100 bytes that compress to 80 are stored
  // deflated (99 < 100), while 100 bytes that compress to 81 are stored raw.
  if (comprimido->size() + 19 < conteudo.size()) {
    stream.replaceStreamData(*comprimido, QPDFObjectHandle::newName("/FlateDecode"), null);
  } else {
    stream.replaceStreamData(conteudo, null, null);
  }
  return {};
}

Resultado<QPDFObjectHandle> adicionar_stream(QPDF& qpdf, QPDFObjectHandle dicionario,
                                             std::string conteudo) {
  auto stream = qpdf.newStream();  // takes the next object number
  auto dict = stream.getDict();
  for (const auto& chave : dicionario.getKeys()) dict.replaceKey(chave, dicionario.getKey(chave));
  auto r = definir_conteudo_stream(stream, std::move(conteudo));
  if (!r) return r.erro_como_valor();
  return stream;
}

}  // namespace zavel::pdf
