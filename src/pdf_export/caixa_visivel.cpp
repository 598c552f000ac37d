#include "pdf_export/caixa_visivel.hpp"

#include <string>

#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/leitura_objetos.hpp"

namespace zavel::pdf_export {
double CaixaVisivel::largura_exibida() const {
  return rotacao == 90 || rotacao == 270 ? y2 - y1 : x2 - x1;
}

double CaixaVisivel::altura_exibida() const {
  return rotacao == 90 || rotacao == 270 ? x2 - x1 : y2 - y1;
}

Ponto mapear_ponto_exibido(const CaixaVisivel& c, double px, double py) {
  switch (c.rotacao) {
    case 90:
      return {c.x2 - py, c.y1 + px};
    case 180:
      return {c.x2 - px, c.y2 - py};
    case 270:
      return {c.x1 + py, c.y2 - px};
    default:
      return {c.x1 + px, c.y1 + py};
  }
}

Resultado<double> numero_de_objeto(QPDFObjectHandle objeto) {
  if (!objeto.isIndirect()) {
    if (objeto.isInteger()) return static_cast<double>(objeto.getIntValue());
    if (objeto.isReal()) return static_cast<double>(pdf::ler_numero_float(objeto).valor());
  }
  return falha("Coordenada numérica inválida no PDF");
}

Resultado<QPDFObjectHandle> resolver_dicionario(QPDF&, QPDFObjectHandle objeto) {
  if (objeto.isIndirect()) {
    if (!objeto.isDictionary()) return falha(pdf::erro_tipo("dictionary", objeto));
    return objeto.shallowCopy();
  }
  if (objeto.isDictionary()) return objeto.shallowCopy();
  return falha("Era esperado um dicionário PDF");
}

Resultado<CaixaVisivel> caixa_visivel_pagina(QPDF& documento, QPDFObjGen id) {
  auto pagina = documento.getObjectByObjGen(id);
  if (!pagina.isDictionary()) return falha(pdf::erro_tipo("dictionary", pagina));
  // Read through the page's ancestors too: a page not yet given its inherited values shows
  // the same box.
  auto recorte = pdf::atributo_herdado(pagina, "/CropBox");
  if (!recorte) return recorte.erro_como_valor();
  auto lida = *recorte ? std::move(recorte) : pdf::atributo_herdado(pagina, "/MediaBox");
  if (!lida) return lida.erro_como_valor();
  if (!*lida) return falha("dictionary has no key /MediaBox");
  auto caixa = **lida;
  if (!caixa.isArray()) return falha(pdf::erro_tipo("array", caixa));
  if (caixa.getArrayNItems() != 4) return falha("MediaBox inválida");

  CaixaVisivel c;
  auto rotacao = pdf::atributo_herdado(pagina, "/Rotate");
  if (!rotacao) return rotacao.erro_como_valor();
  if (*rotacao && (*rotacao)->isInteger())
    c.rotacao = static_cast<int>((((*rotacao)->getIntValue() % 360) + 360) % 360);
  double* valores[] = {&c.x1, &c.y1, &c.x2, &c.y2};
  for (int i = 0; i < 4; ++i) {
    auto v = numero_de_objeto(caixa.getArrayItem(i));
    if (!v) return v.erro_como_valor();
    *valores[i] = *v;
  }
  return c;
}

}  // namespace zavel::pdf_export
