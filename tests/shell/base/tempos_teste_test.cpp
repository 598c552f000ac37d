#include "shell/base/tempos_teste.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zavel::shell {
namespace {

using namespace std::chrono_literals;

// A test may shorten a timer, never lengthen it; anything it cannot read leaves the shipped time.
TEST(TemposTeste, SoEncurtaComMilissegundosInteiros) {
  constexpr char variavel[] = "ZAVEL_TESTE_TEMPO_DO_TESTE_MS";
  struct Caso {
    const char* valor;  // nullptr: unset
    std::chrono::milliseconds esperado;
  };
  const Caso casos[] = {
      {nullptr, 5000ms},
      {"800", 800ms},
      {"0", 0ms},
      {"4999", 4999ms},
      {"5000", 5000ms},
      {"9000", 5000ms},
      {"-1", 5000ms},
      {"", 5000ms},
      {"1s", 5000ms},
      {" 800", 5000ms},
      {"800 ", 5000ms},
      {"abc", 5000ms},
      {"99999999999999999999", 5000ms},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.valor ? caso.valor : "(unset)");
    if (caso.valor) {
      ::setenv(variavel, caso.valor, 1);
    } else {
      ::unsetenv(variavel);
    }
    EXPECT_EQ(tempo_para_testes(variavel, 5000ms), caso.esperado);
  }
  ::unsetenv(variavel);
}

}  // namespace
}  // namespace zavel::shell
