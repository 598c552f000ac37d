#pragma once

// The checks a read manifest must pass before an export starts; the first problem found is
// returned as the message that the page shows.

#include <string_view>

#include "comum/resultado.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

Resultado<void> validar_manifesto(const Manifesto& manifesto);

// True when a link's area is unusable: x or y not finite, or a width or height that is not
// finite or not greater than 0, or an edge or side that in points a PDF number cannot hold.
bool retangulo_ligacao_invalido(const RetanguloMm& retangulo);

// The extension of the file name of `caminho`, by the platform's path rules (either
// separator), is "pdf" in any ASCII case.
bool tem_extensao_pdf(std::string_view caminho);

}  // namespace zavel::pdf_export
