/*
 * Reads the ICC file that is named, or else one of the system's sRGB profiles. The bytes are kept
 * only when their header parses, names the RGB colour space and passes de_saida.
 */
#include "pdf/writer/perfil_icc_peca.hpp"

#include "comum/leitura_bytes.hpp"
#include "pdf/base/intencao_saida.hpp"
#include "platform/ficheiros_sistema.hpp"

namespace zavel::pdf {

Resultado<std::string> ler_perfil_icc(const std::optional<std::string>& perfil_icc) {
  auto bytes = platform::ler_indicado_ou_do_sistema(
      perfil_icc, platform::PERFIS_SRGB_SISTEMA(),
      "Perfil sRGB ICC não encontrado; indique perfilIcc (sRGB IEC61966-2.1)",
      "Não foi possível ler o perfil ICC: ");
  if (!bytes) return bytes;
  const auto cabecalho = ler_cabecalho_icc(*bytes);
  if (!cabecalho) return falha("O ficheiro indicado não parece ser um perfil ICC válido");
  // The colour-space signature is four bytes and ends in a space, so "RGB " is compared exactly. A
  // gray or CMYK profile fails here.
  if (cabecalho->espaco != "RGB " || !cabecalho->de_saida()) {
    return falha("O perfil ICC tem de ser RGB/sRGB");
  }
  return bytes;
}

}  // namespace zavel::pdf
