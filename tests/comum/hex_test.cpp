/*
 * Checks the hex encoder. Each byte becomes exactly two digits with its leading zero kept, and a
 * 16-bit value becomes four digits, high byte first.
 */
#include "comum/hex.hpp"

#include <gtest/gtest.h>

namespace zavel {
namespace {

TEST(Hex, DoisDigitosPorByteComZerosAEsquerda) {
  const std::string bytes("\x00\x0f\xa0\xff", 4);
  EXPECT_EQ(codificar_hex(bytes), "000fa0ff");
  EXPECT_EQ(codificar_hex(bytes, true), "000FA0FF");
  EXPECT_EQ(codificar_hex(""), "");
}

TEST(Hex, ValorDe16BitsMaisSignificativoPrimeiro) {
  const struct {
    std::uint16_t valor;
    const char* texto;
  } casos[] = {{0, "0000"}, {0x00ab, "00AB"}, {0x1200, "1200"}, {0xd83d, "D83D"}, {0xffff, "FFFF"}};
  for (const auto& c : casos) EXPECT_EQ(codificar_hex_u16(c.valor, true), c.texto) << c.texto;
  // Without the uppercase flag the digits come out lowercase.
  EXPECT_EQ(codificar_hex_u16(0xbeef), "beef");
}

}  // namespace
}  // namespace zavel
