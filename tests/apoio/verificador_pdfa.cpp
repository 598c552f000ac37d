#include "apoio/verificador_pdfa.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "apoio/ficheiros_teste.hpp"

#ifndef ZAVEL_VERIFICADOR_PDFA
#error "ZAVEL_VERIFICADOR_PDFA must name the PDF/A-2b checker script"
#endif

namespace zavel::teste {
namespace {

bool verificador_exigido() {
  const char* valor = std::getenv("ZAVEL_EXIGIR_VERIFICADOR_PDFA");
  return valor != nullptr && std::string_view(valor) == "1";
}

// The checker is absent: the running test is skipped (once, whatever number of files it
// checks) or, when the checker is required, fails.
void sem_verificador() {
  const std::string razao = "o verificador PDF/A não existe: " ZAVEL_VERIFICADOR_PDFA
                            " (indique-o com cmake -DZAVEL_VERIFICADOR_PDFA=CAMINHO)";
  if (verificador_exigido()) {
    ADD_FAILURE() << razao;
  } else if (!::testing::Test::IsSkipped()) {
    // GTEST_SKIP returns from the function it is in: here only from the lambda, so the test
    // goes on with its other checks.
    [&] { GTEST_SKIP() << razao; }();
  }
}

}  // namespace

std::optional<std::vector<VerificacaoPdfa>> verificar_pdfa_varios(
    const std::vector<std::filesystem::path>& pdfs) {
  if (!std::filesystem::exists(ZAVEL_VERIFICADOR_PDFA)) {
    sem_verificador();
    return std::nullopt;
  }
  if (pdfs.empty()) return std::vector<VerificacaoPdfa>{};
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

std::optional<VerificacaoPdfa> verificar_pdfa(const std::filesystem::path& pdf) {
  auto verificacoes = verificar_pdfa_varios({pdf});
  if (!verificacoes) return std::nullopt;
  return std::move(verificacoes->front());
}

std::optional<VerificacaoPdfa> verificar_pdfa_bytes(const std::string& pdf) {
  PastaTemporaria pasta;
  const auto caminho = pasta / "verificar.pdf";
  escrever_ficheiro(caminho, pdf);
  return verificar_pdfa(caminho);
}

}  // namespace zavel::teste
