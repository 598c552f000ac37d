#include "comum/substituir_marcas.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavel {
namespace {

TEST(SubstituirMarcas, CadaMarcaPeloSeuNomeNumaSoPassagem) {
  struct Caso {
    std::string texto;
    std::vector<Marca> marcas;
    std::string esperado;
  };
  const std::vector<Marca> duas = {{"@A@", "alfa"}, {"@B@", "beta"}};
  const Caso casos[] = {
      {"f(@A@, @B@);", duas, "f(alfa, beta);"},
      {"@B@@A@", duas, "betaalfa"},
      {"@A@ e @A@ outra vez", duas, "alfa e alfa outra vez"},
      // A name put in is not searched again, not even for a mark listed after it.
      {"x = @A@;", {{"@A@", "@B@ e @A@"}, {"@B@", "beta"}}, "x = @B@ e @A@;"},
      {"sem marcas, nem @C@", duas, "sem marcas, nem @C@"},
      {"", duas, ""},
      {"@A@", {}, "@A@"},
      {"incompleta @A", duas, "incompleta @A"},
      // Removed, as the context-menu placeholder is.
      {"a\n  @A@\nb", {{"@A@", ""}}, "a\n  \nb"},
      // Two marks from one place: the first listed; the rest of the text is read after it.
      {"@A@B@", {{"@A@", "1"}, {"@A@B@", "2"}}, "1B@"},
      {"@A@B@", {{"@A@B@", "2"}, {"@A@", "1"}}, "2"},
      {"@A@B@", {{"@B@", "2"}, {"@A@", "1"}}, "1B@"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(substituir_marcas(c.texto, c.marcas), c.esperado) << c.texto;
  }
}

}  // namespace
}  // namespace zavel
