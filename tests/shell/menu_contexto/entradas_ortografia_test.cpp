#include "shell/menu_contexto/entradas_ortografia.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "platform/corretor_ortografico.hpp"
#include "shell/menu_contexto/acoes_menu_contexto.hpp"

namespace zavel::shell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> descrever(const std::vector<EntradaOrtografia>& entradas) {
  std::vector<std::string> texto;
  for (const auto& e : entradas) {
    switch (e.tipo) {
      case TipoEntrada::sugestao:
        texto.push_back("sugestão " + e.texto);
        break;
      case TipoEntrada::adicionar_dicionario:
        texto.push_back("adicionar " + e.texto);
        break;
      case TipoEntrada::separador:
        texto.push_back("---");
        break;
      case TipoEntrada::definicoes_escrita:
        texto.push_back("definições");
        break;
    }
  }
  return texto;
}

TEST(EntradasOrtografia, PalavrasQueRecebemSugestoes) {
  struct Caso {
    std::string palavra;
    bool qualifica;
  };
  const Caso casos[] = {
      {"coracao", true},
      {"Coração", true},
      {"d'água", true},
      {"d’água", true},
      {"guarda-chuva", true},
      {"naïve", true},
      {"", false},
      {"abc1", false},
      {"duas palavras", false},
      {"fim.", false},
      {"tab\t", false},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {std::string(64, 'a') + "ç", true},    // 66 bytes of UTF-8
      {std::string(127, 'a') + "ç", false},  // 129 bytes
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(palavra_com_sugestoes(caso.palavra), caso.qualifica) << caso.palavra;
  }
}

TEST(EntradasOrtografia, EscolhaDasSugestoes) {
  const std::vector<std::string> sete{"a1", "a2", "a3", "a4", "a5", "a6", "a7"};
  auto cinco = escolher_sugestoes("x", sete);
  EXPECT_THAT(cinco.mantidas, ElementsAre("a1", "a2", "a3", "a4", "a5"));
  EXPECT_FALSE(cinco.palavra_sugerida);

  // The word itself in another ASCII case only sets the flag; repeats in any ASCII case go.
  const std::vector<std::string> com_palavra{"CASA", "Cesa", "cesa", "casa", "Casá", "cosa"};
  auto escolha = escolher_sugestoes("casa", com_palavra);
  EXPECT_TRUE(escolha.palavra_sugerida);
  EXPECT_THAT(escolha.mantidas, ElementsAre("Cesa", "Casá", "cosa"));

  // Only the first ten strings are looked at.
  std::vector<std::string> repetidas(10, "mesma");
  repetidas.push_back("décima primeira");
  EXPECT_THAT(escolher_sugestoes("x", repetidas).mantidas, ElementsAre("mesma"));
  EXPECT_TRUE(escolher_sugestoes("x", {}).mantidas.empty());
}

TEST(EntradasOrtografia, OrdemDasEntradas) {
  SugestoesOrtografia sugestoes{{"s1", "s2"}, false};
  EXPECT_THAT(descrever(entradas_ortografia("palavra", &sugestoes, 2)),
              ElementsAre("sugestão s1", "sugestão s2", "adicionar palavra", "---", "definições"));
  // Nothing kept by the pruning: no separator.
  EXPECT_THAT(descrever(entradas_ortografia("palavra", &sugestoes, 0)),
              ElementsAre("sugestão s1", "sugestão s2", "adicionar palavra", "definições"));
  // A known word with no other suggestion: nothing to separate.
  SugestoesOrtografia conhecida{{}, true};
  EXPECT_THAT(descrever(entradas_ortografia("casa", &conhecida, 3)), ElementsAre("definições"));
  // No checker asked (no spelling entry, a word that does not qualify, no dictionary).
  EXPECT_THAT(descrever(entradas_ortografia("", nullptr, 3)), ElementsAre("definições"));
}

TEST(EntradasOrtografia, ScriptDeSubstituicaoEscapaOTexto) {
  EXPECT_EQ(script_substituir_por_sugestao("coração"),
            "document.execCommand('insertText', false, \"coração\");");
  EXPECT_EQ(script_substituir_por_sugestao(R"(a"b\c')"),
            R"(document.execCommand('insertText', false, "a\"b\\c'");)");
}

// The system's Portuguese dictionary (hunspell-pt-pt through Enchant), with the personal
// word list in a folder of the test's own.
class CorretorDoSistema : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("ENCHANT_CONFIG_DIR", pasta_.caminho().c_str(), 1); }
  void TearDown() override { ::unsetenv("ENCHANT_CONFIG_DIR"); }
  teste::PastaTemporaria pasta_;
};

TEST_F(CorretorDoSistema, SugestoesParaUmaPalavraErrada) {
  auto entradas = descrever(planear_entradas_ortografia("coracao", 2));
  EXPECT_THAT(entradas, Contains("sugestão coração"));
  EXPECT_LE(entradas.size(), MAXIMO_SUGESTOES + 3);
  EXPECT_THAT(std::vector(entradas.end() - 3, entradas.end()),
              ElementsAre("adicionar coracao", "---", "definições"));
  // A word with a digit never reaches the checker.
  EXPECT_THAT(descrever(planear_entradas_ortografia("coracao1", 2)), ElementsAre("definições"));
}

TEST_F(CorretorDoSistema, PalavraAdicionadaFicaConhecida) {
  ::testing::internal::CaptureStderr();
  adicionar_ao_dicionario("zavelizar");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(teste::ler_ficheiro(pasta_ / "pt_PT.dic"), HasSubstr("zavelizar\n"));
  // A new checker offers the word itself: no "Adicionar ao dicionário" for it.
  auto corretor = platform::criar_corretor_ortografico();
  ASSERT_TRUE(corretor.ok() && *corretor);
  auto lidas = platform::sugerir(***corretor, "zavelizar", MAXIMO_SUGESTOES_LIDAS);
  ASSERT_TRUE(lidas.ok());
  EXPECT_TRUE(escolher_sugestoes("zavelizar", *lidas).palavra_sugerida);
}

}  // namespace
}  // namespace zavel::shell
