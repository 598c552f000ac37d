#pragma once

// The document each sheet of a written piece contributes: a generated A4 page of text, or the
// pages of an external PDF (all of them, or one).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/writer/composicao_pagina.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

inline constexpr double LARGURA_A4_MM = 210.0;
inline constexpr double ALTURA_A4_MM = 297.0;

// The sheet scaled to fit the A4 page and centred on it, in millimetres.
struct ColocacaoFolha {
  double escala = 1;
  double desvio_x = 0;  // left edge of the scaled sheet
  double topo_y = 0;    // top edge of the scaled sheet, measured up from the page's bottom
};
ColocacaoFolha colocar_folha(double largura_mm, double altura_mm);

// Five operations per text: begin, font and size, position in points, show, end.
std::vector<OperacaoPagina> operacoes_folha_texto(const FolhaPayload& folha);

// One A4 page with the sheet's texts, in `fonte_ttf` or the first system font found.
Resultado<DocumentoPdf> gerar_documento_folha_texto(const FolhaPayload& folha,
                                                    std::string_view titulo,
                                                    const std::optional<std::string>& fonte_ttf);

// The external file, read whole.
Resultado<DocumentoPdf> abrir_pdf_externo(const std::string& caminho);

// Keeps only page `pagina` (from 1) in the page tree, with the inheritable entries it lacked
// copied from its ancestors. Nothing is deleted from the document.
Resultado<void> reduzir_a_pagina_externa(QPDF& documento, std::uint32_t pagina,
                                         const std::string& caminho);

}  // namespace zavel::pdf
