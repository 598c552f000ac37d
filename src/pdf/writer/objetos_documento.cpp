#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {

Resultado<QPDFObjectHandle> raiz_arvore_paginas(QPDF& documento) {
  auto catalogo = ler_dicionario(documento.getRoot());
  if (!catalogo) return catalogo;
  auto raiz = catalogo->getKey("/Pages");
  if (!raiz.isIndirect()) return falha(erro_tipo("reference", raiz));
  return ler_dicionario(raiz);
}

std::optional<QPDFObjectHandle> pagina_numero(QPDF& documento, std::uint32_t numero) {
  const auto& paginas = documento.getAllPages();
  if (numero == 0 || numero > paginas.size()) return std::nullopt;
  return paginas[numero - 1];
}

QPDFObjectHandle copiar_valor(QPDFObjectHandle valor,
                              const std::function<QPDFObjectHandle(QPDFObjectHandle)>& referencia) {
  if (valor.isIndirect()) return referencia(valor);
  if (valor.isArray()) {
    auto copia = QPDFObjectHandle::newArray();
    for (auto item : valor.aitems()) copia.appendItem(copiar_valor(item, referencia));
    return copia;
  }
  if (valor.isDictionary()) {
    auto copia = QPDFObjectHandle::newDictionary();
    for (auto [chave, item] : valor.ditems())
      copia.replaceKey(chave, copiar_valor(item, referencia));
    return copia;
  }
  return valor.shallowCopy();
}

}  // namespace zavel::pdf
