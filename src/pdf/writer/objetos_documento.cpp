#include "pdf/writer/objetos_documento.hpp"

#include <charconv>

namespace zavel::pdf {

std::string erro_tipo(std::string_view esperado, QPDFObjectHandle objeto) {
  return "operation for " + std::string(esperado) + " attempted on object of type " +
         objeto.getTypeName();
}

Resultado<QPDFObjectHandle> ler_dicionario(QPDFObjectHandle objeto) {
  if (!objeto.isDictionary()) return falha(erro_tipo("dictionary", objeto));
  return objeto;
}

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

Resultado<float> ler_numero_float(QPDFObjectHandle objeto) {
  if (objeto.isInteger()) return static_cast<float>(objeto.getIntValue());
  if (!objeto.isReal()) return falha(erro_tipo("number", objeto));
  std::string texto = objeto.getRealValue();
  if (!texto.empty() && texto.front() == '+') texto.erase(0, 1);
  float valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) {
    return static_cast<float>(objeto.getNumericValue());
  }
  return valor;
}

}  // namespace zavel::pdf
