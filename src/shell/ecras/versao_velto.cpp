/*
 * Checks the version text the page reports and builds the script that shows it. The script's
 * argument goes through nlohmann::json, so quotes, backslashes and non-ASCII characters arrive as
 * one valid JavaScript string literal.
 */
#include "shell/ecras/versao_velto.hpp"

#include <nlohmann/json.hpp>

#include "comum/utf8.hpp"

namespace zavel::shell {

namespace {

bool caractere_de_controlo(char32_t ponto) {
  return ponto < 0x20 || (ponto >= 0x7F && ponto <= 0x9F);
}

bool so_caracteres_visiveis(std::string_view texto) {
  std::size_t posicao = 0;
  while (posicao < texto.size()) {
    // Advances posicao past one code point; an undecodable sequence rejects the whole text.
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    if (!ponto || caractere_de_controlo(*ponto)) return false;
  }
  return true;
}

}  // namespace

Resultado<std::optional<std::string>> validar_versao_velto(
    const std::optional<std::string>& versao) {
  if (!versao) return std::optional<std::string>{};
  const std::string_view aparada = aparar_espacos(*versao);
  // The size limit counts bytes of the trimmed text, not code points.
  if (aparada.empty() || aparada.size() > TAMANHO_MAXIMO_VERSAO_VELTO ||
      !so_caracteres_visiveis(aparada)) {
    return falha(std::string(TEXTO_VERSAO_INVALIDA));
  }
  return std::optional<std::string>(std::string(aparada));
}

std::string script_versao_ecra_carregamento(const std::optional<std::string>& versao) {
  const nlohmann::json texto = versao ? *versao : std::string(TEXTO_VERSAO_NAO_COMUNICADA);
  return "window.definirVersaoVelto(" + texto.dump() + ");";
}

}  // namespace zavel::shell
