#include "pdf_export/colocacao_carimbo.hpp"

#include <algorithm>
#include <cmath>

#include "comum/numeros.hpp"
#include "comum/texto_unicode.hpp"
#include "pdf_export/texto_carimbo.hpp"

namespace zavel::pdf_export {
namespace {

constexpr char kNaoCabe[] =
    "O carimbo não cabe na caixa visível com a margem de segurança de 10 mm";

// Numbers of the stamp's drawing to a hundredth of a point (3.5 micrometres, below any
// device's dot): written in full they ran to 17 digits that compress poorly, and made up
// half of what every stamp added to the file.
std::string n(double v) {
  if (!(std::abs(v) < 1e11)) return formatar_decimal(v);
  return formatar_decimal(std::round(v * 1e2) / 1e2 + 0.0);  // + 0.0: no negative zero
}

// The white box's edges to a tenth of a point, each moved outwards: the box keeps at least
// its 2 mm around the text, in fewer digits.
std::string caixa_branca(double x, double y, double largura, double altura) {
  const double x0 = std::floor(x * 10);
  const double y0 = std::floor(y * 10);
  const double x1 = std::ceil((x + largura) * 10);
  const double y1 = std::ceil((y + altura) * 10);
  return n(x0 / 10) + " " + n(y0 / 10) + " " + n((x1 - x0) / 10) + " " + n((y1 - y0) / 10);
}

}  // namespace

std::optional<Alinhamento> ler_alinhamento(const std::string& alinhamento) {
  const auto a = minusculas_unicode(alinhamento);
  if (a == "esquerda" || a == "left") return Alinhamento::esquerda;
  if (a == "centro" || a == "center" || a == "centrado") return Alinhamento::centro;
  if (a == "direita" || a == "right") return Alinhamento::direita;
  return std::nullopt;
}

double limitar_margem_seguranca(double valor, double limite) {
  return std::min(std::max(valor, MARGEM_SEGURANCA_MM), limite);
}

Resultado<ColocacaoCarimbo> colocar_carimbo(const CaixaVisivel& caixa, const Carimbo& p,
                                            const FonteCarimbo& fonte) {
  const double m = MARGEM_SEGURANCA_MM;
  const double Wmm = caixa.largura_exibida() / PT_POR_MM;
  const double Hmm = caixa.altura_exibida() / PT_POR_MM;
  const double largura_pt = largura_texto_carimbo(p.texto, p.tamanhoPt, fonte);
  const double w = largura_pt / PT_POR_MM;
  const double A = ((std::max(fonte.ascent, 0.0) * p.tamanhoPt) / fonte.unidades) / PT_POR_MM;
  const double D = ((-std::min(fonte.descent, 0.0) * p.tamanhoPt) / fonte.unidades) / PT_POR_MM;

  if (w + 2 * m > Wmm || A + D + 2 * m > Hmm) return falha(kNaoCabe);
  const auto alinhamento = ler_alinhamento(p.alinhamento);
  if (!alinhamento) return falha("Alinhamento desconhecido: " + p.alinhamento);

  const double L = std::max((Wmm - m) - w, m);
  double x = 0;
  double b = 0;
  if (*alinhamento != Alinhamento::direita) {
    const double xk = *alinhamento == Alinhamento::esquerda ? p.xMm : (w * -0.5) + p.xMm;
    x = std::min(L, std::max(m, xk));
    const double h = std::max((Hmm - m) - A, D + m);
    b = std::min(h, std::max(D + m, Hmm - (Hmm - p.yMm)));
  } else {
    x = std::max((Wmm - std::min(L, std::max(m, p.xMm))) - w, m);
    const auto ancora = p.ancora ? minusculas_unicode(*p.ancora) : std::string();
    if (ancora == "rodape") {
      b = limitar_margem_seguranca(p.yMm, std::max((Hmm - m) - D, m)) + D;
    } else if (ancora == "margem") {
      b = (Hmm - limitar_margem_seguranca(p.yMm, std::max((Hmm - m) - A, m))) - A;
    } else {
      b = Hmm - std::min(std::max((Hmm - m) - A, m), std::max(m, p.yMm));
    }
  }
  const double t = Hmm - b;
  return ColocacaoCarimbo{x * PT_POR_MM, (Hmm - t) * PT_POR_MM, largura_pt};
}

Matriz matriz_exibicao(const CaixaVisivel& c) {
  switch (c.rotacao) {
    case 90:
      return {0, 1, -1, 0, c.x2, c.y1};
    case 180:
      return {-1, 0, 0, -1, c.x2, c.y2};
    case 270:
      return {0, -1, 1, 0, c.x1, c.y2};
    default:
      return {1, 0, 0, 1, c.x1, c.y1};
  }
}

std::string conteudo_carimbo(const CaixaVisivel& caixa, const ColocacaoCarimbo& col,
                             const Carimbo& p, std::string_view recurso_fonte) {
  // One line, operators apart by spaces as most pages' own drawing has them, and white and
  // black in DeviceGray: the fewest bytes after the page's drawing for deflate to store, and
  // a colour space that suits any output intent.
  // The stamp is drawn last, after the page's drawing closed in q/Q (or alone): without a
  // matrix it leaves the state as it found it (fill black in DeviceGray, the initial colour)
  // but for the text font, which any later text sets anew; so only a matrix needs q/Q.
  const bool matriz = caixa.rotacao != 0 || caixa.x1 != 0 || caixa.y1 != 0;
  std::string s;
  if (matriz) {
    const auto m = matriz_exibicao(caixa);
    s = "q " + n(m.a) + " " + n(m.b) + " " + n(m.c) + " " + n(m.d) + " " + n(m.e) + " " + n(m.f) +
        " cm ";
  }
  s += "1 g ";
  s += caixa_branca(col.px - FOLGA_CARIMBO_PT, col.py - FOLGA_CARIMBO_PT,
                    col.largura_pt + FOLGA_CARIMBO_DUPLA_PT, p.tamanhoPt + FOLGA_CARIMBO_DUPLA_PT) +
       " re f 0 g BT ";
  s += recurso_fonte;
  s += " " + n(p.tamanhoPt) + " Tf ";
  s += n(col.px) + " " + n(col.py) + " Td (";
  for (unsigned char byte : texto_windows_1252(p.texto)) s += escapar_texto_pdf(byte);
  s += matriz ? ") Tj ET Q\n" : ") Tj ET\n";
  return s;
}

}  // namespace zavel::pdf_export
