#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "alvos/alvos.hpp"
#include "apoio/ficheiros_teste.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;

// The files of one folder, in name order (none when the folder does not exist).
std::vector<fs::path> ficheiros(const fs::path& pasta) {
  std::vector<fs::path> caminhos;
  if (!fs::is_directory(pasta)) return caminhos;
  for (const auto& entrada : fs::directory_iterator(pasta)) {
    if (entrada.is_regular_file()) caminhos.push_back(entrada.path());
  }
  std::sort(caminhos.begin(), caminhos.end());
  return caminhos;
}

class RegressaoFuzz : public testing::TestWithParam<Alvo> {};

// Each entry returns for every input that once crashed, hung or exhausted it, and for every
// seed; a broken promise aborts the test program.
TEST_P(RegressaoFuzz, CasosGuardadosESementes) {
  const Alvo alvo = GetParam();
  const fs::path codigo = ZAVEL_PASTA_CODIGO;
  const std::string nome(alvo.nome);
  auto casos = ficheiros(codigo / "tests" / "regressao" / nome);
  const auto sementes = ficheiros(codigo / "fuzz" / "corpus" / nome);
  ASSERT_FALSE(sementes.empty()) << nome;
  casos.insert(casos.end(), sementes.begin(), sementes.end());
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.string());
    alvo.executar(zavel::teste::ler_ficheiro(caso));
  }
}

INSTANTIATE_TEST_SUITE_P(Alvos, RegressaoFuzz, testing::ValuesIn(ALVOS),
                         [](const testing::TestParamInfo<Alvo>& info) {
                           return std::string(info.param.nome);
                         });

}  // namespace
}  // namespace zavel::fuzz
