#include "apoio/verificador_pdfa.hpp"

#include <nlohmann/json.hpp>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::teste {

VerificacaoPdfa verificar_pdfa(const std::filesystem::path& pdf) {
  VerificacaoPdfa v;
  // stderr stays out of the JSON.
  v.saida = executar("/usr/bin/python3 '" ZAVEL_VERIFICADOR_PDFA "' --json '" + pdf.string() +
                     "' 2>/dev/null")
                .texto;
  const auto json = nlohmann::json::parse(v.saida, nullptr, false);
  if (!json.is_array() || json.size() != 1 || !json[0].contains("failed_rules")) return v;
  v.executado = json[0].value("errors", nlohmann::json::array()).empty();
  for (const auto& [regra, falha] : json[0]["failed_rules"].items()) {
    auto& razoes = v.regras_violadas[regra];
    for (const auto& r : falha.value("reasons", nlohmann::json::array())) {
      razoes.push_back(r.get<std::string>());
    }
  }
  return v;
}

}  // namespace zavel::teste
