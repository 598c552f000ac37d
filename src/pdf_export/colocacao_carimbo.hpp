#pragma once

// Where a stamp goes on its page and the content stream that draws it.

#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf_export/caixa_visivel.hpp"
#include "pdf_export/fonte_carimbo.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

inline constexpr double MARGEM_SEGURANCA_MM = 10;
inline constexpr double FOLGA_CARIMBO_PT = 5.669291338582678;         // 2 mm
inline constexpr double FOLGA_CARIMBO_DUPLA_PT = 11.338582677165356;  // 4 mm

enum class Alinhamento { esquerda, centro, direita };

// "esquerda"/"left", "centro"/"center"/"centrado", "direita"/"right", in any letter case.
std::optional<Alinhamento> ler_alinhamento(const std::string& alinhamento);

// The value clamped into [MARGEM_SEGURANCA_MM, limite].
double limitar_margem_seguranca(double valor, double limite);

// The text's start point in displayed points from the displayed box's lower-left corner,
// with the text's width in points.
struct ColocacaoCarimbo {
  double px = 0;
  double py = 0;
  double largura_pt = 0;
};

// The fit test and the alignment come first; their errors are the bare texts (the caller
// puts the page in front).
Resultado<ColocacaoCarimbo> colocar_carimbo(const CaixaVisivel& caixa, const Carimbo& pedido,
                                            const FonteCarimbo& fonte);

// The matrix that maps displayed coordinates onto the page: a b c d e f.
struct Matriz {
  double a, b, c, d, e, f;
};
Matriz matriz_exibicao(const CaixaVisivel& caixa);

// Whether the numbers that a stamp's size puts into its drawing are ones a PDF number holds:
// the size itself and the white box's height (the size and 4 mm, its edges rounded outwards
// to a tenth of a point). The fit test does not bound the size when the font has no height
// above or below its baseline.
bool tamanho_carimbo_cabe_num_pdf(double tamanho_pt);

// The stamp font's name in the page's Font resources: short, since every stamped page's
// content spells it, and the start of the names most pages give their own fonts (/F1, /F2),
// which deflate then finds again; the longer one where the page's own fonts use the short.
inline constexpr char RECURSO_FONTE_CARIMBO[] = "/F";
inline constexpr char RECURSO_FONTE_CARIMBO_LONGO[] = "/FCarimbo";

// The content stream that draws the white box and the text in the font named `recurso_fonte`
// (with its "/").
std::string conteudo_carimbo(const CaixaVisivel& caixa, const ColocacaoCarimbo& colocacao,
                             const Carimbo& pedido, std::string_view recurso_fonte);

}  // namespace zavel::pdf_export
