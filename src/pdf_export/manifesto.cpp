/*
 * Reads n from whichever alternative the page's variant holds.
 */
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

std::uint32_t numero_pagina(const Pagina& pagina) {
  return std::visit([](const auto& p) { return p.n; }, pagina.conteudo);
}

}  // namespace zavel::pdf_export
