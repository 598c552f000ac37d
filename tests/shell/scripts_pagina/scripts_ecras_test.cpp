/*
 * Checks the generated page scripts. The offline screen embeds the logo from the source tree as a
 * base64 data URL, and the connection monitor writes hostile text only in escaped form inside a
 * string.
 */
#include "shell/scripts_pagina/scripts_ecras.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "comum/base64.hpp"

namespace zavel::shell {
namespace {

std::string ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  // Reads the whole file as bytes; an unopenable file gives an empty string.
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(EcraSemLigacao, LevaOLogotipoComoEnderecoDeDados) {
  const std::string texto = gerar_script_ecra_sem_ligacao();
  // The placeholder must have been replaced.
  EXPECT_EQ(texto.find("__ZAVEL_LOGO_DATA_URL__"), std::string::npos);
  const std::string prefixo = "src=\"data:image/png;base64,";
  const auto inicio = texto.find(prefixo);
  ASSERT_NE(inicio, std::string::npos);
  const auto fim = texto.find('"', inicio + prefixo.size());
  auto logo =
      descodificar_base64(texto.substr(inicio + prefixo.size(), fim - inicio - prefixo.size()));
  ASSERT_TRUE(logo) << logo.erro();
  EXPECT_EQ(*logo, ler(std::string(ZAVEL_PASTA_CODIGO) + "/web/zavel-logo.png"));
  EXPECT_NE(texto.find("id=\"mirot-retry\""), std::string::npos);
  EXPECT_NE(texto.find("<title>Sem ligação — zavel</title>"), std::string::npos);
}

TEST(EcraSemLigacao, OTextoFicaNumaCadeiaQueNaoSeEscapa) {
  const std::string hostil = "</script>\"'\\\n\r\x01\u2028";
  const std::string script = script_monitor_ligacao(hostil);
  EXPECT_NE(script.find(R"("</script>\"'\\\n\r\u0001)"), std::string::npos) << script;
  EXPECT_EQ(script.find(hostil), std::string::npos);
}

}  // namespace
}  // namespace zavel::shell
