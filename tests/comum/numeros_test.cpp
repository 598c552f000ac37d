#include "comum/numeros.hpp"

#include <gtest/gtest.h>

namespace zavel {
namespace {

TEST(Numeros, FormaDecimalMaisCurtaSemExpoente) {
  EXPECT_EQ(formatar_decimal(3.0), "3");
  EXPECT_EQ(formatar_decimal(0.1), "0.1");
  EXPECT_EQ(formatar_decimal(-2.5), "-2.5");
  EXPECT_EQ(formatar_decimal(-0.0), "-0");
  EXPECT_EQ(formatar_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(formatar_decimal(1e-7), "0.0000001");
  EXPECT_EQ(formatar_decimal(595.2755905511812), "595.2755905511812");
  // A float keeps its own shortest form, not that of the double it widens to.
  EXPECT_EQ(formatar_decimal(0.1f), "0.1");
  EXPECT_EQ(formatar_decimal(2.834646f), "2.834646");
  EXPECT_EQ(formatar_decimal(static_cast<float>(297.0 * 2.834645669291339)), "841.8898");
}

}  // namespace
}  // namespace zavel
