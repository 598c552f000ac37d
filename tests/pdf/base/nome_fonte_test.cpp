/*
 * Checks that nome_base_seguro drops bytes a PostScript name cannot hold and falls back to "Fonte"
 * when none are left, and that nome_subconjunto prefixes six capitals derived from the font
 * program, equal for equal programs.
 */
#include "pdf/base/nome_fonte.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zavel::pdf {
namespace {

TEST(NomeFonte, NomeBaseGuardaSoOQueUmNomePostScriptPodeTer) {
  const struct {
    std::string_view nome;
    std::string esperado;
  } casos[] = {
      {"DejaVuSans-Bold", "DejaVuSans-Bold"},
      {"Foo.Bar_1+x", "Foo.Bar_1+x"},
      {"My Font (Pro)/[v2]{a}<b>%#", "MyFontProv2ab"},
      {"Caf\xC3\xA9", "Caf"},
      {std::string_view("A\0B\tC\x7F", 6), "ABC"},
      {"", "Fonte"},
      {" ()#", "Fonte"},
  };
  // Spaces, delimiters, non-ASCII and control bytes are dropped: "Caf\xC3\xA9" keeps only "Caf",
  // and " ()#" leaves nothing, hence "Fonte".
  for (const auto& c : casos) EXPECT_EQ(nome_base_seguro(c.nome), c.esperado) << c.nome;
}

TEST(NomeFonte, EtiquetaDeSeisMaiusculasTiradaDoPrograma) {
  const std::string a = "programa A", b = "programa B";
  for (const auto& programa : {a, b, std::string()}) {
    EXPECT_THAT(nome_subconjunto(programa, "Nome"), testing::MatchesRegex("[A-Z]{6}\\+Nome"));
  }
  // The tag depends only on the program's bytes: a separate copy gives the same tag, and these two
  // different programs give different ones.
  EXPECT_EQ(etiqueta_subconjunto(a), etiqueta_subconjunto(std::string(a)));
  EXPECT_NE(etiqueta_subconjunto(a), etiqueta_subconjunto(b));
}

}  // namespace
}  // namespace zavel::pdf
