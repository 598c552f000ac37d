#include "pdf_export/colocacao_carimbo.hpp"

#include <algorithm>
#include <cmath>

#include "comum/numeros.hpp"
#include "comum/texto_unicode.hpp"
#include "pdf/base/numero_pdf.hpp"
#include "pdf_export/texto_carimbo.hpp"

namespace zavel::pdf_export {
namespace {

constexpr char kNaoCabe[] =
    "O carimbo não cabe na caixa visível com a margem de segurança de 10 mm";

// Numbers of the stamp's drawing to a hundredth of a point (3.5 micrometres, below any
// device's dot): written in full they ran to 17 digits that compress poorly, and made up
// half of what every stamp added to the file.
std::string decimal(double valor) {
  if (!(std::abs(valor) < 1e11)) return formatar_decimal(valor);
  return formatar_decimal(std::round(valor * 1e2) / 1e2 + 0.0);  // + 0.0: no negative zero
}

// The white box's edges to a tenth of a point, each moved outwards: the box keeps at least
// its 2 mm around the text, in fewer digits.
constexpr double DECIMOS_POR_PT = 10;

std::string caixa_branca(double x, double y, double largura, double altura) {
  const double x0 = std::floor(x * DECIMOS_POR_PT);
  const double y0 = std::floor(y * DECIMOS_POR_PT);
  const double x1 = std::ceil((x + largura) * DECIMOS_POR_PT);
  const double y1 = std::ceil((y + altura) * DECIMOS_POR_PT);
  return decimal(x0 / DECIMOS_POR_PT) + " " + decimal(y0 / DECIMOS_POR_PT) + " " +
         decimal((x1 - x0) / DECIMOS_POR_PT) + " " + decimal((y1 - y0) / DECIMOS_POR_PT);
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

// All lengths in millimetres on the page as displayed, from its lower-left corner; every
// position is kept MARGEM_SEGURANCA_MM inside the box. The operations keep their order (and
// their seemingly idle steps): the placement is reproduced to the last bit.
Resultado<ColocacaoCarimbo> colocar_carimbo(const CaixaVisivel& caixa, const Carimbo& pedido,
                                            const FonteCarimbo& fonte) {
  const double margem = MARGEM_SEGURANCA_MM;
  const double largura_caixa = caixa.largura_exibida() / PT_POR_MM;
  const double altura_caixa = caixa.altura_exibida() / PT_POR_MM;
  const double largura_pt = largura_texto_carimbo(pedido.texto, pedido.tamanhoPt, fonte);
  const double largura_texto = largura_pt / PT_POR_MM;
  // The font's ascent above the baseline and descent below it (0 when given the wrong way).
  const double subida =
      ((std::max(fonte.ascent, 0.0) * pedido.tamanhoPt) / fonte.unidades) / PT_POR_MM;
  const double descida =
      ((-std::min(fonte.descent, 0.0) * pedido.tamanhoPt) / fonte.unidades) / PT_POR_MM;

  if (largura_texto + 2 * margem > largura_caixa || subida + descida + 2 * margem > altura_caixa) {
    return falha(kNaoCabe);
  }
  const auto alinhamento = ler_alinhamento(pedido.alinhamento);
  if (!alinhamento) return falha("Alinhamento desconhecido: " + pedido.alinhamento);

  // The rightmost start that keeps the text's end inside the margin.
  const double inicio_maximo = std::max((largura_caixa - margem) - largura_texto, margem);
  double inicio = 0;      // the text's left end
  double linha_base = 0;  // the baseline, from the bottom
  if (*alinhamento != Alinhamento::direita) {
    const double inicio_pedido =
        *alinhamento == Alinhamento::esquerda ? pedido.xMm : (largura_texto * -0.5) + pedido.xMm;
    inicio = std::min(inicio_maximo, std::max(margem, inicio_pedido));
    // yMm is the baseline's height above the bottom edge.
    const double linha_base_maxima = std::max((altura_caixa - margem) - subida, descida + margem);
    linha_base = std::min(linha_base_maxima,
                          std::max(descida + margem, altura_caixa - (altura_caixa - pedido.yMm)));
  } else {
    // xMm is the distance of the text's right end from the right edge.
    inicio = std::max(
        (largura_caixa - std::min(inicio_maximo, std::max(margem, pedido.xMm))) - largura_texto,
        margem);
    const auto ancora = pedido.ancora ? minusculas_unicode(*pedido.ancora) : std::string();
    if (ancora == "rodape") {
      // yMm is the height of the text's lowest point above the bottom edge.
      linha_base = limitar_margem_seguranca(pedido.yMm,
                                            std::max((altura_caixa - margem) - descida, margem)) +
                   descida;
    } else if (ancora == "margem") {
      // yMm is the distance of the text's highest point from the top edge.
      linha_base =
          (altura_caixa - limitar_margem_seguranca(
                              pedido.yMm, std::max((altura_caixa - margem) - subida, margem))) -
          subida;
    } else {
      // yMm is the baseline's distance from the top edge.
      linha_base = altura_caixa - std::min(std::max((altura_caixa - margem) - subida, margem),
                                           std::max(margem, pedido.yMm));
    }
  }
  const double abaixo_do_topo = altura_caixa - linha_base;
  return ColocacaoCarimbo{inicio * PT_POR_MM, (altura_caixa - abaixo_do_topo) * PT_POR_MM,
                          largura_pt};
}

bool tamanho_carimbo_cabe_num_pdf(double tamanho_pt) {
  // Each edge of the white box moves outwards by less than a tenth.
  const double altura_caixa_maxima = tamanho_pt + FOLGA_CARIMBO_DUPLA_PT + 2 / DECIMOS_POR_PT;
  return pdf::cabe_em_numero_pdf(tamanho_pt) && pdf::cabe_em_numero_pdf(altura_caixa_maxima);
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

std::string conteudo_carimbo(const CaixaVisivel& caixa, const ColocacaoCarimbo& colocacao,
                             const Carimbo& pedido, std::string_view recurso_fonte) {
  // One line, operators apart by spaces as most pages' own drawing has them, and white and
  // black in DeviceGray: the fewest bytes after the page's drawing for deflate to store, and
  // a colour space that suits any output intent.
  // The stamp is drawn last, after the page's drawing closed in q/Q (or alone): without a
  // matrix it leaves the state as it found it (fill black in DeviceGray, the initial colour)
  // but for the text font, which any later text sets anew; so only a matrix needs q/Q.
  const bool matriz = caixa.rotacao != 0 || caixa.x1 != 0 || caixa.y1 != 0;
  std::string conteudo;
  if (matriz) {
    const auto m = matriz_exibicao(caixa);
    conteudo = "q " + decimal(m.a) + " " + decimal(m.b) + " " + decimal(m.c) + " " + decimal(m.d) +
               " " + decimal(m.e) + " " + decimal(m.f) + " cm ";
  }
  conteudo += "1 g ";
  conteudo += caixa_branca(colocacao.px - FOLGA_CARIMBO_PT, colocacao.py - FOLGA_CARIMBO_PT,
                           colocacao.largura_pt + FOLGA_CARIMBO_DUPLA_PT,
                           pedido.tamanhoPt + FOLGA_CARIMBO_DUPLA_PT) +
              " re f 0 g BT ";
  conteudo += recurso_fonte;
  conteudo += " " + decimal(pedido.tamanhoPt) + " Tf ";
  conteudo += decimal(colocacao.px) + " " + decimal(colocacao.py) + " Td (";
  for (unsigned char byte : texto_windows_1252(pedido.texto)) conteudo += escapar_texto_pdf(byte);
  conteudo += matriz ? ") Tj ET Q\n" : ") Tj ET\n";
  return conteudo;
}

}  // namespace zavel::pdf_export
