#include "comum/utf8_substituir.hpp"

#include <gtest/gtest.h>

namespace zavel {
namespace {

struct Caso {
  std::string entrada;
  std::string esperado;
};

TEST(Utf8ComSubstituicao, SubstituiCadaSubsequenciaMalFormadaMaxima) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Caso> casos{
      {"Arial", "Arial"},
      {"Ol\xC3\xA1", "Ol\xC3\xA1"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},      // cut short at the end
      {"\xE2\x82", fffd},  // one replacement for the whole prefix
      {"\xE2\x82"
       "A",
       fffd + "A"},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogates are not UTF-8
      {"\xC0\xAF", fffd + fffd},             // overlong form
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(utf8_com_substituicao(c.entrada), c.esperado) << c.entrada;
    EXPECT_EQ(utf8_valido(c.entrada), c.entrada == c.esperado) << c.entrada;
  }
}

}  // namespace
}  // namespace zavel
