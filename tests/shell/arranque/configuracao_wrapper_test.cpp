// wrapper.json: every accepted and refused form.

#include "shell/arranque/configuracao_wrapper.hpp"

#include <gtest/gtest.h>

namespace zavel::shell {
namespace {

// A text wrapper.json may hold, and the url_destino the reader must return for it.
struct Aceite {
  const char* texto;
  const char* url;
};

class WrapperAceite : public ::testing::TestWithParam<Aceite> {};

TEST_P(WrapperAceite, LeOEndereco) {
  auto c = ler_configuracao_wrapper(GetParam().texto);
  ASSERT_TRUE(c) << GetParam().texto << ": " << c.erro();
  EXPECT_EQ(c->url_destino, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, WrapperAceite,
    ::testing::Values(Aceite{R"({"url_destino":"https://a.pt/"})", "https://a.pt/"},
                      Aceite{R"(["https://a.pt/"])", "https://a.pt/"},
                      Aceite{" \t\r\n{ \"url_destino\" : \"https://a.pt/\" }\n ", "https://a.pt/"},
                      Aceite{R"({"outra":{"x":[1,2]},"url_destino":"https://a.pt/","mais":[{}]})",
                             "https://a.pt/"},
                      Aceite{R"({"url_destino":"https://a.pt/\u00e7"})", "https://a.pt/ç"}));

class WrapperRecusado : public ::testing::TestWithParam<const char*> {};

TEST_P(WrapperRecusado, FalhaComOTextoDoLeitor) {
  auto c = ler_configuracao_wrapper(GetParam());
  ASSERT_FALSE(c) << GetParam();
  EXPECT_FALSE(c.erro().empty());
}

// Refused forms: a duplicated key, an empty object or array, a two-element array, a trailing
// comma, a null or numeric value, bytes before the opening brace, text after the value, empty
// input, a bare string, and an invalid byte inside the string.
INSTANTIATE_TEST_SUITE_P(
    Formas, WrapperRecusado,
    ::testing::Values(R"({"url_destino":"https://a.pt/","url_destino":"https://b.pt/"})", "{}",
                      "[]", R"(["https://a.pt/","https://b.pt/"])",
                      R"({"url_destino":"https://a.pt/",})", R"({"url_destino":null})",
                      R"({"url_destino":1})", "\xEF\xBB\xBF{\"url_destino\":\"https://a.pt/\"}",
                      R"({"url_destino":"https://a.pt/"} x)", "", "\"https://a.pt/\"",
                      "{\"url_destino\":\"https://a.pt/\xff\"}"));

// The position words are looked for in English because the message carries the reader's own text.
TEST(ConfiguracaoWrapper, OsErrosDizemALinhaEAColuna) {
  auto c = ler_configuracao_wrapper("{\n\"url_destino\": 1\n}");
  ASSERT_FALSE(c);
  EXPECT_NE(c.erro().find(" at line "), std::string::npos) << c.erro();
  EXPECT_NE(c.erro().find(" column "), std::string::npos) << c.erro();
}

// Writing escapes the quote and the backslash but leaves ç as raw UTF-8, and the written text
// reads back to the same address.
TEST(ConfiguracaoWrapper, EscreveUmObjetoSemEspacosNemFimDeLinhaQueSeLeDeNovo) {
  const std::string texto = escrever_configuracao_wrapper({"https://a.pt/\"ç\\"});
  EXPECT_EQ(texto, "{\"url_destino\":\"https://a.pt/\\\"ç\\\\\"}");
  auto lido = ler_configuracao_wrapper(texto);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->url_destino, "https://a.pt/\"ç\\");
}

}  // namespace
}  // namespace zavel::shell
