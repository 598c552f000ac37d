#include "pdf/base/objetos_novos.hpp"

#include <zlib.h>

namespace zavel::pdf {

QPDFObjectHandle adicionar_objeto(QPDF& qpdf, QPDFObjectHandle objeto) {
  // qpdf numbers a new indirect object max + 1, generation 0.
  return qpdf.makeIndirectObject(objeto);
}

namespace {

QPDFObjectHandle copiar_item(QPDFObjectHandle valor, const TrocaObjeto& referencia,
                             const TrocaObjeto& escalar) {
  if (valor.isIndirect()) return referencia(valor);
  if (valor.isArray()) {
    auto copia = QPDFObjectHandle::newArray();
    for (auto item : valor.aitems()) copia.appendItem(copiar_item(item, referencia, escalar));
    return copia;
  }
  if (valor.isDictionary()) {
    auto copia = QPDFObjectHandle::newDictionary();
    for (auto [chave, item] : valor.ditems())
      copia.replaceKey(chave, copiar_item(item, referencia, escalar));
    return copia;
  }
  return escalar ? escalar(valor) : valor.shallowCopy();
}

}  // namespace

QPDFObjectHandle copiar_valor(QPDFObjectHandle valor, const TrocaObjeto& referencia,
                              const TrocaObjeto& escalar) {
  // A value that may become an indirect object's own is never a shared one: qpdf would mark
  // the shared object itself as that indirect object.
  if (!valor.isIndirect() && !valor.isArray() && !valor.isDictionary()) return valor.shallowCopy();
  return copiar_item(valor, referencia, escalar);
}

namespace {

// One deflate state per thread, reset between streams: building a new one for each of an
// export's thousands of small streams cost more than compressing them. The output is the
// same as compress2's at the same level.
class Deflate {
 public:
  Deflate() { iniciado_ = deflateInit(&estado_, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~Deflate() {
    if (iniciado_) deflateEnd(&estado_);
  }
  Deflate(const Deflate&) = delete;
  Deflate& operator=(const Deflate&) = delete;

  Resultado<std::string> comprimir(std::string_view dados) {
    if (!iniciado_) return falha(zError(Z_MEM_ERROR));
    if (const int rc = deflateReset(&estado_); rc != Z_OK) return falha(zError(rc));
    std::string saida(deflateBound(&estado_, static_cast<uLong>(dados.size())), '\0');
    estado_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    estado_.avail_in = static_cast<uInt>(dados.size());
    estado_.next_out = reinterpret_cast<Bytef*>(saida.data());
    estado_.avail_out = static_cast<uInt>(saida.size());
    const int rc = deflate(&estado_, Z_FINISH);
    if (rc != Z_STREAM_END) return falha(zError(rc == Z_OK ? Z_BUF_ERROR : rc));
    saida.resize(estado_.total_out);
    return saida;
  }

 private:
  z_stream estado_{};
  bool iniciado_ = false;
};

}  // namespace

Resultado<std::string> deflate_zlib(std::string_view dados) {
  // zlib counts in 32-bit units; larger data goes through the one-call form.
  if (dados.size() > 0x3fffffff) {
    uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
    std::string saida(tamanho, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                             reinterpret_cast<const Bytef*>(dados.data()),
                             static_cast<uLong>(dados.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) return falha(zError(rc));
    saida.resize(tamanho);
    return saida;
  }
  thread_local Deflate deflate;
  return deflate.comprimir(dados);
}

Resultado<void> definir_conteudo_stream(QPDFObjectHandle stream, std::string conteudo) {
  const auto null = QPDFObjectHandle::newNull();
  if (stream.getDict().hasKey("/Filter")) {
    stream.replaceStreamData(conteudo, stream.getDict().getKey("/Filter"),
                             stream.getDict().getKey("/DecodeParms"));
    return {};
  }
  auto comprimido = deflate_zlib(conteudo);
  if (!comprimido) return comprimido.erro_como_valor();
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
