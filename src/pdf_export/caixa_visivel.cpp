/*
 * Reads the part of a page that a viewer shows: the inherited CropBox, else the MediaBox, plus
 * Rotate brought into 0..359. It also maps a point given in the displayed orientation back to
 * default user space. ler_caixa turns each kind of rectangle defect into a message.
 * resolver_dicionario hands out direct copies, so callers can edit them without touching a shared
 * dictionary.
 */
#include "pdf_export/caixa_visivel.hpp"

#include <string>

#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/leitura_objetos.hpp"

namespace zavel::pdf_export {
double CaixaVisivel::largura_exibida() const {
  // A quarter turn swaps the two sides: box 0 0 612 792 with rotacao 90 shows 792 wide.
  return rotacao == 90 || rotacao == 270 ? y2 - y1 : x2 - x1;
}

double CaixaVisivel::altura_exibida() const {
  return rotacao == 90 || rotacao == 270 ? x2 - x1 : y2 - y1;
}

// Worked case: rotacao 90 with box (0,0,612,792) maps the displayed point (10,20) to (612-20,
// 0+10) = (592,10).
Ponto mapear_ponto_exibido(const CaixaVisivel& c, double px, double py) {
  switch (c.rotacao) {
    case 90:
      return {c.x2 - py, c.y1 + px};
    case 180:
      return {c.x2 - px, c.y2 - py};
    case 270:
      return {c.x1 + py, c.y2 - px};
    // Any other angle, 0 included, is a plain offset from (x1,y1).
    default:
      return {c.x1 + px, c.y1 + py};
  }
}

Resultado<pdf::Retangulo> ler_caixa(QPDFObjectHandle caixa) {
  auto lido = pdf::ler_retangulo(caixa, pdf::ItensIndiretos::recusar);
  if (const auto* falta = std::get_if<pdf::NaoRetangulo>(&lido)) {
    switch (falta->defeito) {
      case pdf::DefeitoRetangulo::nao_e_lista:
        return falha(pdf::erro_tipo("array", falta->objeto));
      case pdf::DefeitoRetangulo::sem_quatro_itens:
        return falha("MediaBox inválida");
      case pdf::DefeitoRetangulo::item_nao_numerico:
        return falha("Coordenada numérica inválida no PDF");
    }
  }
  return std::get<pdf::Retangulo>(lido);
}

Resultado<QPDFObjectHandle> resolver_dicionario(QPDF&, QPDFObjectHandle objeto) {
  if (objeto.isIndirect()) {
    // An indirect non-dictionary gets a type error, while a direct one gets the generic text
    // below.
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
  // A CropBox found on the page or any ancestor wins, and MediaBox is read only when there is
  // none.
  auto lida = *recorte ? std::move(recorte) : pdf::atributo_herdado(pagina, "/MediaBox");
  if (!lida) return lida.erro_como_valor();
  if (!*lida) return falha("dictionary has no key /MediaBox");
  auto r = ler_caixa(**lida);
  if (!r) return r.erro_como_valor();

  CaixaVisivel c{r->x1, r->y1, r->x2, r->y2};
  auto rotacao = pdf::atributo_herdado(pagina, "/Rotate");
  if (!rotacao) return rotacao.erro_como_valor();
  if (*rotacao && (*rotacao)->isInteger())
    c.rotacao = static_cast<int>((((*rotacao)->getIntValue() % 360) + 360) % 360);
  return c;
}

}  // namespace zavel::pdf_export
