#include <string>

#include "alvos/alvos.hpp"
#include "pdf/analise_pdf.hpp"

namespace zavel::fuzz {

void alvo_analise_pdf(std::string_view dados) {
  const auto r = pdf::analisar_pdf_bytes(std::string(dados));
  // Bytes that do not load answer all four flags false.
  if (!r.valido && (r.encriptado || r.assinado || r.pdfa))
    falhar("um PDF que não carrega com marcas verdadeiras");
}

}  // namespace zavel::fuzz
