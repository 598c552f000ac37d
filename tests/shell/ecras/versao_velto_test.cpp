/*
 * Tests the trimming and checking of a version string reported by Velto, and the script that
 * passes that version to the loading page. Each parameterised case gives the input, whether it
 * must be accepted and, when accepted, the value kept. A rejected case must carry the single fixed
 * error message. The script test builds the call for a present and an absent version, then parses
 * the argument back as JSON to check that quotes and backslashes stay inside the string.
 */
#include "shell/ecras/versao_velto.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "nome_caso.hpp"

namespace zavel::shell {
namespace {

// One parameterised case. `versao` is the input, and nullopt means no version was reported at all.
// `valida` is the expected ok() of the result, and `guardada` is the value expected inside an
// accepted result; it is ignored when `valida` is false.
struct CasoVersao {
  const char* nome;
  std::optional<std::string> versao;
  bool valida;
  std::optional<std::string> guardada;
};

// Lets gtest label each instantiated parameter by its case name rather than printing the struct's
// raw bytes.
void PrintTo(const CasoVersao& caso, std::ostream* saida) {
  *saida << caso.nome;
}

class VersaoVelto : public ::testing::TestWithParam<CasoVersao> {};

TEST_P(VersaoVelto, AparaEValida) {
  const auto& caso = GetParam();
  auto r = validar_versao_velto(caso.versao);
  // ASSERT stops the test on a mismatch, so a failed result is never dereferenced and the error of
  // a good one is never read.
  ASSERT_EQ(r.ok(), caso.valida);
  if (caso.valida) {
    // The accepted result holds an optional, so an absent version stays nullopt, as the "nulo"
    // case expects.
    EXPECT_EQ(*r, caso.guardada);
  } else {
    EXPECT_EQ(r.erro(), "A versão comunicada pelo Velto é inválida");
  }
}

// The cases cover trimming of ASCII and non-ASCII blanks at both ends, and a 64-byte limit counted
// after trimming and in bytes, not characters. They also cover characters inside the value: tab,
// newline and the other control cases reject it, while an inner ordinary space or the u00a0 case
// is kept as is.
INSTANTIATE_TEST_SUITE_P(
    Versoes, VersaoVelto,
    ::testing::Values(CasoVersao{"simples", "2.4.1", true, "2.4.1"},
                      CasoVersao{"espacos_a_volta", "  2.4.1\t\n", true, "2.4.1"},
                      CasoVersao{"espacos_unicode_a_volta", "\u3000\u00A02.4\u2028", true, "2.4"},
                      CasoVersao{"espaco_dentro", "2.4 beta", true, "2.4 beta"},
                      CasoVersao{"nulo", std::nullopt, true, std::nullopt},
                      CasoVersao{"vazio", "", false, {}},
                      CasoVersao{"so_espacos", "   ", false, {}},
                      CasoVersao{"64_bytes", std::string(64, 'v'), true, std::string(64, 'v')},
                      CasoVersao{"65_bytes", std::string(65, 'v'), false, {}},
                      CasoVersao{"64_bytes_depois_de_aparar", " " + std::string(64, 'v') + " ",
                                 true, std::string(64, 'v')},
                      // 32 two-byte characters are 64 bytes; one more is 66.
                      CasoVersao{"multibyte_64",
                                 [] {
                                   // Built in a lambda because a value of repeated multi-byte
                                   // sequences cannot be made with std::string(count, char).
                                   std::string s;
                                   for (int i = 0; i < 32; ++i) s += "\xC3\xA7";
                                   return s;
                                 }(),
                                 true,
                                 [] {
                                   std::string s;
                                   for (int i = 0; i < 32; ++i) s += "\xC3\xA7";
                                   return s;
                                 }()},
                      CasoVersao{"tabulacao_dentro", "2.4\t1", false, {}},
                      CasoVersao{"mudanca_de_linha_dentro", "2.4\n1", false, {}},
                      CasoVersao{"u0085_dentro",
                                 "2.4\xC2\x85"
                                 "1",
                                 false,
                                 {}},
                      CasoVersao{"del_dentro",
                                 "2.4\x7F"
                                 "1",
                                 false,
                                 {}},
                      CasoVersao{"u009f_dentro",
                                 "2.4\xC2\x9F"
                                 "1",
                                 false,
                                 {}},
                      CasoVersao{"u00a0_dentro",
                                 "2.4\xC2\xA0"
                                 "1",
                                 true,
                                 "2.4\xC2\xA0"
                                 "1"}));

TEST(ScriptVersao, ChamaAFuncaoDaPaginaComUmaCadeiaJson) {
  EXPECT_EQ(script_versao_ecra_carregamento(std::string("2.4")),
            "window.definirVersaoVelto(\"2.4\");");
  EXPECT_EQ(script_versao_ecra_carregamento(std::nullopt),
            "window.definirVersaoVelto(\"Não comunicada\");");
  // Quotes and backslashes cannot leave the string.
  const std::string hostil = "\"); alert(1); (\"\\";
  const std::string script = script_versao_ecra_carregamento(hostil);
  const std::string prefixo = "window.definirVersaoVelto(";
  ASSERT_EQ(script.rfind(prefixo, 0), 0u);
  // Strips the prefix and the two trailing characters `);`, leaving only the literal passed to the
  // page function.
  const auto literal = script.substr(prefixo.size(), script.size() - prefixo.size() - 2);
  // Getting exactly the input back from a JSON parse shows that no quote or backslash ended the
  // literal early.
  EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), hostil);
}

}  // namespace
}  // namespace zavel::shell
