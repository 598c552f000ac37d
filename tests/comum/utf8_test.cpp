/*
 * Tests the UTF-8 helpers. em_branco and aparar_espacos treat only Unicode whitespace code points
 * as blank, so a zero-width space is not blank and malformed bytes never are. proximo_ponto_codigo
 * decodes one code point per call, moves a shared position along and returns nullopt on an invalid
 * sequence.
 */
#include "comum/utf8.hpp"

#include <gtest/gtest.h>

#include "nome_caso.hpp"

namespace zavel {
namespace {

struct Branco {
  const char* texto;
  bool em_branco;
};

// Gives gtest a readable form of each case, through the shared helper, when it prints the
// parameter.
void PrintTo(const Branco& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.texto, saida);
}

class TextoEmBranco : public ::testing::TestWithParam<Branco> {};

TEST_P(TextoEmBranco, SoEspacosUnicodeContamComoBranco) {
  EXPECT_EQ(em_branco(GetParam().texto), GetParam().em_branco);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, TextoEmBranco,
    ::testing::Values(Branco{"", true}, Branco{"   ", true}, Branco{"\t\n\r\v\f", true},
                      Branco{"\xC2\xA0\xE2\x80\x83\xE3\x80\x80", true},     // U+00A0 U+2003 U+3000
                      Branco{"\xE2\x80\xA8\xC2\x85", true},                 // U+2028 U+0085
                      Branco{" a ", false}, Branco{"\xE2\x80\x8B", false},  // zero-width space
                      Branco{"\xC2", false}, Branco{"\xC0\xA0", false}));   // not UTF-8

TEST(Utf8, LePontosDeCodigoERecusaFormasInvalidas) {
  const std::string_view texto = "a\xC3\xA7\xF0\x9F\x98\x80\xED\xA0\x80";
  std::size_t posicao = 0;
  EXPECT_EQ(proximo_ponto_codigo(texto, posicao), U'a');
  EXPECT_EQ(proximo_ponto_codigo(texto, posicao), U'ç');
  EXPECT_EQ(proximo_ponto_codigo(texto, posicao), U'\U0001F600');
  EXPECT_EQ(proximo_ponto_codigo(texto, posicao), std::nullopt);  // a surrogate
  // After 'a' (1 byte), ç (2) and the emoji (4) the position is 7, and the rejected surrogate
  // still moves it one byte on, to 8.
  EXPECT_EQ(posicao, 8u);
}

TEST(Utf8, AparaSoOsEspacosUnicodeDasPontas) {
  EXPECT_EQ(aparar_espacos(" \t a b \n"), "a b");
  EXPECT_EQ(aparar_espacos("\xE3\x80\x80\xC3\xA7\xC2\x85"), "\xC3\xA7");  // U+3000 ç U+0085
  EXPECT_EQ(aparar_espacos("\xE2\x80\x8B"
                           "a"),
            "\xE2\x80\x8B"
            "a");  // zero-width space
  // A non-breaking space between ASCII spaces is trimmed as well, leaving nothing.
  EXPECT_EQ(aparar_espacos(" \xC2\xA0 "), "");
  EXPECT_EQ(aparar_espacos(""), "");
}

}  // namespace
}  // namespace zavel
