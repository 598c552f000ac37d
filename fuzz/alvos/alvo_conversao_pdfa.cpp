/*
 * Gives arbitrary bytes to the PDF/A conversion; input the conversion rejects ends the run
 * quietly. On success the output is loaded again and must declare PDF/A and have pages that read
 * whole. Any broken check calls falhar.
 */
#include <string>

#include "alvos/alvos.hpp"
#include "comum/fronteira.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/conversao_pdfa.hpp"

namespace zavel::fuzz {

void alvo_conversao_pdfa(std::string_view dados) {
  auto convertido = pdf::converter_bytes_em_pdfa(std::string(dados));
  if (!convertido) return;
  // What the conversion answers must itself be a PDF that declares PDF/A, whose pages read
  // whole.
  const std::size_t tamanho = convertido->pdf.size();
  auto relido = pdf::carregar_pdf_de_bytes(std::move(convertido->pdf), "convertido");
  if (!relido) falhar(("a conversão não se relê: " + relido.erro()).c_str());
  if (!pdf::declara_pdfa(*relido->qpdf)) falhar("a conversão não declara PDF/A");
  auto paginas = na_fronteira([&] {
    return pdf::ler_paginas_inteiras(*relido->qpdf, pdf::limite_conteudo_paginas(tamanho));
  });
  if (!paginas) falhar(("a conversão tem páginas que não se leem: " + paginas.erro()).c_str());
}

}  // namespace zavel::fuzz
