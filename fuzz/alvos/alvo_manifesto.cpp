#include <string>

#include "alvos/alvos.hpp"
#include "json/textos.hpp"
#include "pdf_export/leitura_manifesto.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace zavel::fuzz {

void alvo_manifesto(std::string_view dados) {
  // The page's arguments arrive parsed; text that is no JSON never reaches the reader.
  const auto valor = json::Json::parse(dados, nullptr, false);
  if (valor.is_discarded()) return;
  const auto manifesto = pdf_export::ler_manifesto(valor);
  if (!manifesto) return;
  (void)pdf_export::validar_manifesto(*manifesto);
}

}  // namespace zavel::fuzz
