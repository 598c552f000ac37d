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

// The files a list names, one path from the repository root a line (blank lines and lines
// starting with '#' aside); none when there is no list.
std::vector<fs::path> listados(const fs::path& codigo, const fs::path& lista) {
  std::vector<fs::path> caminhos;
  std::ifstream linhas(lista);
  for (std::string linha; std::getline(linhas, linha);) {
    if (linha.empty() || linha.front() == '#') continue;
    caminhos.push_back(codigo / linha);
  }
  return caminhos;
}

// A target's inputs in one of the two trees (regression cases or seeds): its own folder
// <pasta>/<target>/ and the shared files its list <pasta>/<target>.lista names.
std::vector<fs::path> entradas(const fs::path& codigo, const fs::path& pasta,
                               const std::string& alvo) {
  auto caminhos = ficheiros(codigo / pasta / alvo);
  const auto partilhados = listados(codigo, codigo / pasta / (alvo + ".lista"));
  caminhos.insert(caminhos.end(), partilhados.begin(), partilhados.end());
  return caminhos;
}

const fs::path kCodigo = ZAVEL_PASTA_CODIGO;
const fs::path kRegressao = fs::path("tests") / "regressao";
const fs::path kSementes = fs::path("fuzz") / "corpus";

class RegressaoFuzz : public testing::TestWithParam<Alvo> {};

// Each entry returns for every input that once crashed, hung or exhausted it, and for every
// seed; a broken promise aborts the test program.
TEST_P(RegressaoFuzz, CasosGuardadosESementes) {
  const Alvo alvo = GetParam();
  const std::string nome(alvo.nome);
  auto casos = entradas(kCodigo, kRegressao, nome);
  const auto sementes = entradas(kCodigo, kSementes, nome);
  ASSERT_FALSE(sementes.empty()) << nome;
  casos.insert(casos.end(), sementes.begin(), sementes.end());
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.string());
    ASSERT_TRUE(fs::is_regular_file(caso)) << "listed but missing";
    alvo.executar(zavel::teste::ler_ficheiro(caso));
  }
}

// Every shared file is some target's input: a file no list names would be kept for nothing.
TEST(RegressaoFuzz, CadaFicheiroPartilhadoTemAlvo) {
  std::vector<fs::path> nomeados;
  for (const Alvo& alvo : ALVOS) {
    for (const auto& arvore : {kRegressao, kSementes}) {
      const auto lista = listados(kCodigo, kCodigo / arvore / (std::string(alvo.nome) + ".lista"));
      nomeados.insert(nomeados.end(), lista.begin(), lista.end());
    }
  }
  for (const auto& pasta : {kRegressao / "hostis_pdf", fs::path("fuzz") / "sementes_pdf"}) {
    const auto partilhados = ficheiros(kCodigo / pasta);
    EXPECT_FALSE(partilhados.empty()) << pasta;
    for (const auto& ficheiro : partilhados) {
      EXPECT_NE(std::find(nomeados.begin(), nomeados.end(), ficheiro), nomeados.end())
          << ficheiro << " is in no target's list";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Alvos, RegressaoFuzz, testing::ValuesIn(ALVOS),
                         [](const testing::TestParamInfo<Alvo>& info) {
                           return std::string(info.param.nome);
                         });

}  // namespace
}  // namespace zavel::fuzz
