/*
 * Builds a PDF FontDescriptor dictionary from a font file's metrics and sets its Symbolic or
 * Nonsymbolic flag. descritor_fonte calls marcar_codigos last, so a new descriptor and one already
 * in a document get that flag by the same rule.
 */
#include "pdf/base/descritor_fonte.hpp"

#include <cmath>

#include "comum/numeros.hpp"

namespace zavel::pdf {
namespace {

constexpr long long kLarguraFixa = 1;
constexpr long long kSerifada = 2;
constexpr long long kSimbolica = 4;
constexpr long long kNaoSimbolica = 32;
constexpr long long kItalica = 64;
constexpr long long kStemV = 80;

QPDFObjectHandle inteiro(long long v) {
  return QPDFObjectHandle::newInteger(v);
}

// A whole value becomes an integer, so -12.0 gives -12; anything else, such as -12.5, becomes a
// real written by formatar_decimal.
QPDFObjectHandle numero(double v) {
  if (v == std::trunc(v)) return inteiro(static_cast<long long>(v));
  return QPDFObjectHandle::newReal(formatar_decimal(v));
}

}  // namespace

QPDFObjectHandle descritor_fonte(const FicheiroFonte& fonte, const std::string& nome_pdf,
                                 CodigosFonte codigos) {
  // Converts font units to the descriptor's 1000 per em: with 2048 units per em, a y_min of -1100
  // gives -1100 × 1000 / 2048 = -537.1, which lround rounds to -537.
  const double k = 1000.0 / fonte.unidades_por_em();
  auto escalar = [k](int v) { return inteiro(std::lround(v * k)); };
  long long flags = 0;
  if (fonte.largura_fixa()) flags |= kLarguraFixa;
  if (fonte.serifada()) flags |= kSerifada;
  if (fonte.italica()) flags |= kItalica;
  const CaixaFonte caixa = fonte.caixa();
  auto d = QPDFObjectHandle::newDictionary();
  d.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
  d.replaceKey("/FontName", QPDFObjectHandle::newName(nome_pdf));
  d.replaceKey("/Flags", inteiro(flags));
  d.replaceKey("/FontBBox",
               QPDFObjectHandle::newArray({escalar(caixa.x_min), escalar(caixa.y_min),
                                           escalar(caixa.x_max), escalar(caixa.y_max)}));
  d.replaceKey("/ItalicAngle", numero(fonte.angulo_italico()));
  d.replaceKey("/Ascent", escalar(fonte.ascendente()));
  d.replaceKey("/Descent", escalar(fonte.descendente()));
  d.replaceKey("/CapHeight", escalar(fonte.altura_maiusculas()));
  d.replaceKey("/StemV", inteiro(kStemV));
  marcar_codigos(d, codigos);
  return d;
}

void marcar_codigos(QPDFObjectHandle descritor, CodigosFonte codigos) {
  auto flags = descritor.getKey("/Flags");
  const long long antes = flags.isInteger() ? flags.getIntValue() : 0;
  const long long marca = codigos == CodigosFonte::latinos ? kNaoSimbolica : kSimbolica;
  // Both marks are cleared before one is set, so they never stay together. Flags 34 (Serif and
  // Nonsymbolic) with simbolicos gives 34 & ~36 = 2, then 2 | 4 = 6. A Flags entry that is not an
  // integer counts as 0.
  descritor.replaceKey("/Flags", inteiro((antes & ~(kSimbolica | kNaoSimbolica)) | marca));
}

}  // namespace zavel::pdf
