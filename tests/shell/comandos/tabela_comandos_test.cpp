// The command table against the two other places that name the commands: the page scripts
// that call them and the bridge's declaration file that the hosted application compiles with.

#include "shell/comandos/tabela_comandos.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace zavel::shell {
namespace {

using Nomes = std::set<std::string>;

std::string ler(const std::string& relativo) {
  std::ifstream f(std::string(ZAVEL_PASTA_CODIGO) + "/" + relativo, std::ios::binary);
  EXPECT_TRUE(f) << relativo;
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every first capture group of `padrao` in `texto`.
Nomes capturas(const std::string& texto, const std::string& padrao) {
  Nomes nomes;
  const std::regex expressao(padrao);
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), expressao);
       it != std::sregex_iterator(); ++it) {
    nomes.insert((*it)[1].str());
  }
  return nomes;
}

// The text between `inicio` and the first line that is only "}" or "};" after it.
std::string bloco(const std::string& texto, const std::string& inicio) {
  const auto a = texto.find(inicio);
  EXPECT_NE(a, std::string::npos) << inicio;
  if (a == std::string::npos) return {};
  const std::regex fim(R"(\n *\};?\n)");
  std::smatch m;
  const std::string resto = texto.substr(a);
  if (!std::regex_search(resto, m, fim)) return resto;
  return resto.substr(0, static_cast<std::size_t>(m.position(0)));
}

std::string linha(const std::string& texto, const std::string& inicio) {
  const auto a = texto.find(inicio);
  EXPECT_NE(a, std::string::npos) << inicio;
  if (a == std::string::npos) return {};
  return texto.substr(a, texto.find('\n', a) - a);
}

Nomes nomes_da_tabela() {
  Nomes nomes;
  for (const auto& entrada : tabela_comandos()) nomes.insert(std::string(entrada.nome));
  return nomes;
}

TEST(TabelaComandos, ScriptsDaPaginaEDeclaracoesChamamExatamenteOsComandosDaTabela) {
  const std::string wrapper = ler("src/shell/scripts_pagina/script_wrapper.js");
  const std::string ecras = ler("src/shell/scripts_pagina/scripts_ecras.cpp");
  const std::string declaracoes = ler("web/desktop-bridge.d.ts");

  Nomes chamados = capturas(wrapper, R"(invocar\('([a-z_]+)')");
  for (const auto& n : capturas(ecras, R"(invoke\('([a-z_]+)')")) chamados.insert(n);
  // The written-piece commands have no bridge member: the hosted page calls them itself.
  const Nomes diretos =
      capturas(linha(declaracoes, "export type ComandoPecaEscrita ="), R"('([a-z_]+)')");
  EXPECT_EQ(diretos.size(), 2u);
  for (const auto& n : diretos) {
    EXPECT_EQ(chamados.count(n), 0u) << n;
    chamados.insert(n);
  }
  EXPECT_EQ(chamados, nomes_da_tabela());
}

TEST(TabelaComandos, MembrosDaPonteDeclaradosSaoOsQueOScriptConstroi) {
  const std::string wrapper = ler("src/shell/scripts_pagina/script_wrapper.js");
  const std::string declaracoes = ler("web/desktop-bridge.d.ts");

  const std::string ponte = bloco(wrapper, "const ponte = {");
  Nomes construidos = capturas(ponte, R"(\n {4}([a-zA-Z]+)[:,])");
  const Nomes declarados =
      capturas(bloco(declaracoes, "export interface MirotBridge {"), R"(\n {2}([a-zA-Z]+)\??\()");
  EXPECT_EQ(declarados.size(), 17u);
  EXPECT_EQ(construidos, declarados);
  // Each member calls one command of the table (aoPedirFecho registers a listener instead).
  const Nomes membros_comando =
      capturas(ponte, R"(\n {4}([a-zA-Z]+): \([^)]*\) =>\s*invocar\('[a-z_]+')");
  EXPECT_EQ(membros_comando.size(), declarados.size() - 1);
  const Nomes chamados = capturas(ponte, R"(invocar\('([a-z_]+)')");
  const Nomes tabela = nomes_da_tabela();
  for (const auto& n : chamados) EXPECT_EQ(tabela.count(n), 1u) << n;
}

// The dispatcher's own files take the commands' names from the table: none is written there
// a second time, where it could drift from the table's.
TEST(TabelaComandos, ODespachoNaoRepeteNomesDaTabela) {
  for (const char* ficheiro :
       {"src/shell/comandos/despachar_comando.cpp", "src/shell/comandos/despachar_comando.hpp"}) {
    SCOPED_TRACE(ficheiro);
    const Nomes citados = capturas(ler(ficheiro), R"re("([a-z_]+)")re");
    for (const auto& n : nomes_da_tabela()) EXPECT_EQ(citados.count(n), 0u) << n;
  }
}

}  // namespace
}  // namespace zavel::shell
