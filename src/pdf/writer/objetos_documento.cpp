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

}  // namespace zavel::pdf
