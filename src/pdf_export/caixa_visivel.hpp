#pragma once

// The part of a page that a viewer shows, and the PDF object readings it needs.

#include "comum/resultado.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf_export {

// Points per millimetre (72 / 25.4).
inline constexpr double PT_POR_MM = 2.834645669291339;

// CropBox (else MediaBox) as the array gives it, not reordered, and Rotate in 0..359.
struct CaixaVisivel {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int rotacao = 0;

  // Width and height as displayed: swapped for a quarter turn either way.
  double largura_exibida() const;
  double altura_exibida() const;
};

Resultado<CaixaVisivel> caixa_visivel_pagina(QPDF& documento, QPDFObjGen pagina);

// A point given in displayed points from the displayed box's lower-left corner, on the page
// in default user space.
struct Ponto {
  double x = 0, y = 0;
};
Ponto mapear_ponto_exibido(const CaixaVisivel& caixa, double px, double py);

// A page box's four numbers; items must be direct numbers ("Coordenada numérica inválida no
// PDF"), four of them ("MediaBox inválida").
Resultado<pdf::Retangulo> ler_caixa(QPDFObjectHandle caixa);

// A direct copy of the dictionary that the object is or refers to.
Resultado<QPDFObjectHandle> resolver_dicionario(QPDF& documento, QPDFObjectHandle objeto);

}  // namespace zavel::pdf_export
