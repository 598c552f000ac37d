#pragma once

// Whether a page's drawing needs enclosing in q/Q before a stamp is drawn after it.

#include <string_view>

namespace zavel::pdf_export {

// True when the drawing, run from the initial graphics state, ends outside any text object
// with every saved state restored and nothing changed at its outer level that a later
// drawing relies on: only text shown (with its font set), paths painted, forms and shadings
// drawn, marked content. Then q/Q around it would restore nothing. False on any other
// operator there, an unbalanced q/Q, an inline image or a token that cannot be read.
bool deixa_estado_inicial(std::string_view desenho);

}  // namespace zavel::pdf_export
