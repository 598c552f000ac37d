/*
 * Finds the page tree's root and a page by its number, and deep-copies PDF values. In a copy,
 * arrays and dictionaries are rebuilt item by item. Each indirect reference goes to the
 * `referencia` callback, and each other leaf goes to `escalar` when one is given.
 */
#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {

Resultado<QPDFObjectHandle> raiz_arvore_paginas(QPDF& documento) {
  auto catalogo = ler_dicionario(documento.getRoot());
  if (!catalogo) return catalogo;
  auto raiz = catalogo->getKey("/Pages");
  // A direct dictionary in /Pages fails here with a type error, even though its shape would do as
  // a tree.
  if (!raiz.isIndirect()) return falha(erro_tipo("reference", raiz));
  return ler_dicionario(raiz);
}

std::optional<QPDFObjectHandle> pagina_numero(QPDF& documento, std::uint32_t numero) {
  const auto& paginas = documento.getAllPages();
  // getAllPages counts from 0, so numero 1 gives paginas[0]. Zero or any number above the page
  // count gives none.
  if (numero == 0 || numero > paginas.size()) return std::nullopt;
  return paginas[numero - 1];
}

namespace {

QPDFObjectHandle copiar_item(QPDFObjectHandle valor, const TrocaObjeto& referencia,
                             const TrocaObjeto& escalar) {
  // References are handled before the type checks, so `referencia` alone decides what an indirect
  // array or dictionary becomes, and its items are not walked.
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
  // Without `escalar`, each leaf is shallow-copied, so no rebuilt container holds the source's own
  // leaf.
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

}  // namespace zavel::pdf
