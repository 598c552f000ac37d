/*
 * Adds bookmarks and index links to the export document. Each position comes in millimetres from
 * the displayed top-left corner and is turned into page coordinates through the page's visible box
 * and its rotation. criar_marcadores builds outline items from a flat list, using a stack of open
 * ancestors to check nesting. criar_ligacoes_indice appends one link annotation per entry to its
 * origin page's Annots. Both expect 1-based page numbers within the range of the PaginasSaida they
 * are given.
 */
#include "pdf_export/navegacao.hpp"

#include <algorithm>
#include <optional>

#include "comum/numeros.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/marcadores.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf_export/caixa_visivel.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

// A real rounded to a 32-bit float and written in its shortest decimal form (qpdf keeps and
// writes a real's text as it is given).
Objeto real(double valor) {
  // For example, 841.8897637795276 is written with about seven significant digits instead of
  // sixteen.
  return Objeto::newReal(formatar_decimal(static_cast<float>(valor)));
}
Objeto nome(const char* n) {
  return Objeto::newName(n);
}

// The Y of the displayed point (0, H - d) on the page: the top of a bookmark's view.
double topo_marcador(const CaixaVisivel& c, double d) {
  const double H = c.altura_exibida();
  // With rotation 90 or 270 the displayed vertical axis runs along the page's x, so the returned Y
  // is a box edge whatever d is. Example for rotation 0: y1 0, H 841.89 and d 56.69 give a top of
  // 785.20. Any rotation other than 90, 180 or 270 takes the default case.
  switch (c.rotacao) {
    case 90:
      return c.y1 + 0;
    case 180:
      return c.y2 - (H - d);
    case 270:
      return c.y2;
    default:
      return c.y1 + (H - d);
  }
}

// Lower-left and upper-right corners on the page of an area given in displayed points.
std::array<double, 4> retangulo_ligacao(const CaixaVisivel& c, const RetanguloMm& mm) {
  // Example with rotation 0, box 0 0 595.28 841.89 and mm {10, 20, 50, 10}: left 28.35, right
  // 170.08, top 785.20 and bottom 756.85, giving [28.35 756.85 170.08 785.20]. With a non-negative
  // width and height, each branch yields the lower-left corner first.
  const double k = PT_POR_MM;
  const double H = c.altura_exibida();
  const double esquerda = mm[0] * k;
  const double direita = (mm[0] + mm[2]) * k;
  const double topo = H - mm[1] * k;
  const double fundo = H - (mm[1] + mm[3]) * k;
  switch (c.rotacao) {
    case 90:
      return {c.x2 - topo, c.y1 + esquerda, c.x2 - fundo, c.y1 + direita};
    case 180:
      return {c.x2 - direita, c.y2 - topo, c.x2 - esquerda, c.y2 - fundo};
    case 270:
      return {c.x1 + fundo, c.y2 - direita, c.x1 + topo, c.y2 - esquerda};
    default:
      return {c.x1 + esquerda, c.y1 + fundo, c.x1 + direita, c.y1 + topo};
  }
}

}  // namespace

Resultado<void> criar_marcadores(QPDF& documento, const std::vector<Marcador>& marcadores,
                                 const PaginasSaida& paginas) {
  // An empty list adds no outline root and leaves /Outlines untouched.
  if (marcadores.empty()) return {};
  auto raiz = pdf::adicionar_objeto(documento, Objeto::newDictionary());
  std::vector<Objeto> itens;
  std::vector<std::optional<std::size_t>> pais;  // none for a top-level item
  std::vector<std::pair<int, std::size_t>> pilha;
  for (const auto& m : marcadores) {
    while (!pilha.empty() && pilha.back().first >= m.nivel) pilha.pop_back();
    const bool hierarquia_ok = pilha.empty() ? m.nivel == 1 : pilha.back().first == m.nivel - 1;
    if (!hierarquia_ok) return falha("Hierarquia inválida antes do marcador " + m.titulo);
    // m.pagina must lie in 1..paginas.size().
    const QPDFObjGen pagina = paginas[m.pagina - 1];

    auto item = pdf::adicionar_objeto(documento, Objeto::newDictionary());
    auto acao = Objeto::newDictionary();
    acao.replaceKey("/S", nome("/GoTo"));
    auto caixa = caixa_visivel_pagina(documento, pagina);
    if (!caixa) return caixa.erro_como_valor();
    const double topo = topo_marcador(*caixa, m.yMm * PT_POR_MM);
    acao.replaceKey("/D", Objeto::newArray({documento.getObjectByObjGen(pagina), nome("/XYZ"),
                                            Objeto::newNull(), real(topo), Objeto::newNull()}));
    item.replaceKey("/Title", pdf::texto_pdf(m.titulo));
    item.replaceKey("/A", acao);

    // Records the parent as an index into itens. ligar_marcadores receives the items and these
    // parents in the same order.
    pais.push_back(pilha.empty() ? std::nullopt : std::optional(pilha.back().second));
    pilha.emplace_back(m.nivel, itens.size());
    itens.push_back(item);
  }

  pdf::ligar_marcadores(raiz, itens, pais);
  documento.getRoot().replaceKey("/Outlines", raiz);
  return {};
}

Resultado<void> criar_ligacoes_indice(QPDF& documento, const std::vector<LigacaoIndice>& ligacoes,
                                      const PaginasSaida& paginas) {
  for (const auto& l : ligacoes) {
    // Both numbers must lie in 1..paginas.size().
    const QPDFObjGen destino = paginas[l.paginaDestino - 1];
    const QPDFObjGen origem = paginas[l.paginaOrigem - 1];
    auto caixa = caixa_visivel_pagina(documento, origem);
    if (!caixa) return caixa.erro_como_valor();
    const auto r = retangulo_ligacao(*caixa, l.retanguloMm);

    auto anotacao = Objeto::newDictionary();
    anotacao.replaceKey("/Type", nome("/Annot"));
    anotacao.replaceKey("/Subtype", nome("/Link"));
    anotacao.replaceKey("/Rect",
                        Objeto::newArray({real(r[0]), real(r[1]), real(r[2]), real(r[3])}));
    anotacao.replaceKey("/Border", Objeto::newArray({Objeto::newInteger(0), Objeto::newInteger(0),
                                                     Objeto::newInteger(0)}));
    // /XYZ with null left, top and zoom opens the destination page without changing the current
    // position or zoom.
    anotacao.replaceKey(
        "/Dest", Objeto::newArray({documento.getObjectByObjGen(destino), nome("/XYZ"),
                                   Objeto::newNull(), Objeto::newNull(), Objeto::newNull()}));
    // PDF/A wants every annotation printable; the export declares PDF/A-2b.
    anotacao.replaceKey("/F", Objeto::newInteger(4));

    auto pagina = documento.getObjectByObjGen(origem);
    if (!pagina.isDictionary()) {
      return falha(pdf::erro_tipo("dictionary", pagina));
    }
    std::vector<Objeto> elementos;
    // A reference that leads nowhere reads as null, the same as no Annots at all.
    auto annots = pagina.getKey("/Annots");
    if (!annots.isNull()) {
      if (!annots.isArray()) return falha("Annots da página não é um array");
      elementos = annots.getArrayAsVector();
    }
    elementos.push_back(pdf::adicionar_objeto(documento, anotacao));
    // The existing elements and the new link go into a new array set on the page, so an indirect
    // Annots array read here is not itself changed. Several links on one page are appended in list
    // order.
    pagina.replaceKey("/Annots", Objeto::newArray(elementos));
  }
  return {};
}

}  // namespace zavel::pdf_export
