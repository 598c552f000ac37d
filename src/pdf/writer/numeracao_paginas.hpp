#pragma once

// Page numbering of written pieces: the page number drawn in the bottom-right corner of a
// page with line strokes, as on a seven-segment display, so no font is needed. Sized from the
// page's MediaBox and drawn on top of the page's content by a content stream of its own.
// (The export's text stamps, drawn with a font at a requested place, are another feature:
// src/pdf_export/carimbos.hpp.)

#include <array>
#include <cstdint>
#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// A segment from (x1, y1) to (x2, y2) in a cell 5 units wide and 10 high, origin bottom-left.
struct SegmentoSete {
  float x1, y1, x2, y2;
};

// A (top), B (upper right), C (lower right), D (bottom), E (lower left), F (upper left),
// G (middle): the drawing order.
inline constexpr std::array<SegmentoSete, 7> SEGMENTOS_SETE{{{0, 10, 5, 10},
                                                             {5, 10, 5, 5},
                                                             {5, 5, 5, 0},
                                                             {0, 0, 5, 0},
                                                             {0, 5, 0, 0},
                                                             {0, 10, 0, 5},
                                                             {0, 5, 5, 5}}};

// The segments lit for each digit: bit i stands for SEGMENTOS_SETE[i] (A is bit 0).
inline constexpr std::array<std::uint8_t, 10> DIGITOS_SEGMENTOS{
    0b0111111,  // 0: A B C D E F
    0b0000110,  // 1: B C
    0b1011011,  // 2: A B D E G
    0b1001111,  // 3: A B C D G
    0b1100110,  // 4: B C F G
    0b1101101,  // 5: A C D F G
    0b1111101,  // 6: A C D E F G
    0b0000111,  // 7: A B C
    0b1111111,  // 8: all
    0b1101111,  // 9: A B C D F G
};

inline constexpr float ESCALA_CARIMBO_REFERENCIA_PT = 595;  // page extent at scale 1
inline constexpr float ESCALA_CARIMBO_MIN = 0.5f;
inline constexpr float ESCALA_CARIMBO_MAX = 2.5f;
inline constexpr float RECUO_DIREITO_CARIMBO = 34;   // cell units from the right edge
inline constexpr float RECUO_INFERIOR_CARIMBO = 20;  // cell units from the bottom edge
inline constexpr float AVANCO_DIGITO_CARIMBO = 8;    // cell units from digit to digit
inline constexpr float ESPESSURA_TRACO_CARIMBO = 0.7f;

// The content stream that draws `numero` with its first digit's cell at (x0, y0), scaled by
// `escala`. All arithmetic in single precision.
std::string desenhar_numero_sete_segmentos(std::uint32_t numero, float x0, float y0, float escala);

// Draws `numero` on page `pagina` (from 1, in the page tree's order). The new stream is added
// to the document before the page's Contents is looked at: after a failure the caller
// discards the document.
Resultado<void> carimbar_numero_pagina(QPDF& documento, std::uint32_t pagina, std::uint32_t numero);

// The same number on a page already at hand (`pagina` is its number, for the error texts):
// no walk of the page tree. For the piece builder, whose boundary gets what qpdf throws here.
Resultado<void> numerar_pagina(QPDF& documento, QPDFObjectHandle objeto, std::uint32_t pagina,
                               std::uint32_t numero);

}  // namespace zavel::pdf
