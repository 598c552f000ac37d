#include "apoio/verificador_pdfa.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "apoio/ficheiros_teste.hpp"

#ifndef ZAVEL_VERIFICADOR_PDFA
#error "ZAVEL_VERIFICADOR_PDFA must name the PDF/A-2b checker script"
#endif

namespace zavel::teste {

std::vector<VerificacaoPdfa> verificar_pdfa_varios(const std::vector<std::filesystem::path>& pdfs) {
  if (!std::filesystem::exists(ZAVEL_VERIFICADOR_PDFA)) {
    throw std::runtime_error("o verificador PDF/A não existe: " ZAVEL_VERIFICADOR_PDFA);
  }
  if (pdfs.empty()) return {};
  // Debian's python finds the Debian packages the checker imports. Standard error apart, so
  // that a warning cannot spoil the JSON.
  std::string comando = "/usr/bin/python3 '" ZAVEL_VERIFICADOR_PDFA "' --json";
  for (const auto& pdf : pdfs) comando += " '" + pdf.string() + "'";
  const auto saida = executar("{ " + comando + " 2>/dev/null; }");
  nlohmann::json relatorio;
  try {
    relatorio = nlohmann::json::parse(saida.texto);
  } catch (const std::exception&) {
    throw std::runtime_error("o verificador PDF/A não correu: " + executar(comando).texto);
  }
  if (relatorio.size() != pdfs.size()) {
    throw std::runtime_error("o verificador PDF/A não respondeu por cada ficheiro");
  }
  std::vector<VerificacaoPdfa> verificacoes;
  for (const auto& ficheiro : relatorio) {
    VerificacaoPdfa& v = verificacoes.emplace_back();
    for (const auto& [regra, detalhe] : ficheiro.at("failed_rules").items()) {
      v.regras.push_back(regra);
      for (const auto& razao : detalhe.at("reasons")) {
        v.razoes += regra + ": " + razao.get<std::string>() + "\n";
      }
    }
    for (const auto& erro : ficheiro.at("errors")) {
      v.regras.push_back("erro");
      v.razoes += "erro: " + erro.dump() + "\n";
    }
    std::sort(v.regras.begin(), v.regras.end());
  }
  return verificacoes;
}

VerificacaoPdfa verificar_pdfa(const std::filesystem::path& pdf) {
  return verificar_pdfa_varios({pdf}).front();
}

VerificacaoPdfa verificar_pdfa_bytes(const std::string& pdf) {
  PastaTemporaria pasta;
  const auto caminho = pasta / "verificar.pdf";
  escrever_ficheiro(caminho, pdf);
  return verificar_pdfa(caminho);
}

}  // namespace zavel::teste
