/*
 * Tests the bounds-checked big-endian readers. A read inside the data returns the value. A read
 * that would pass its end, or whose offset plus length overflows, returns an empty optional
 * instead.
 */
#include "comum/leitura_bytes.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zavel {
namespace {

using namespace std::string_literals;

const std::string kDados = "\x01\x02\xFF\xFE"s;
// An offset this large makes offset plus length wrap around to a small number, so the readers must
// still see it as out of range.
constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

TEST(LeituraBytes, CamposBigEndianDentroDoTrecho) {
  EXPECT_EQ(ler_u8(kDados, 3), 0xFE);
  EXPECT_EQ(ler_u16(kDados, 0), 0x0102);
  // Bytes FF FE at offset 2 form 0xFFFE, which as a signed 16-bit value is -2.
  EXPECT_EQ(ler_i16(kDados, 2), -2);
  EXPECT_EQ(ler_u32(kDados, 0), 0x0102FFFEu);
  EXPECT_EQ(ler_i32("\xFF\xFF\xFF\xFE"s, 0), -2);
  // Three bytes from offset 1 are 02 FF FE, combined most significant first into 0x02FFFE.
  EXPECT_EQ(ler_be(kDados, 1, 3), 0x02FFFEu);
  EXPECT_EQ(ler_etiqueta("xxacsp"s, 2), "acsp");
  EXPECT_EQ(ler_trecho(kDados, 4, 0), "");  // empty, at the very end
}

// Each read that would pass the end, also through offsets that wrap around when added.
TEST(LeituraBytes, ForaDoTrechoEVazio) {
  const struct {
    const char* caso;
    bool lido;
  } casos[] = {
      {"u8 no fim", ler_u8(kDados, 4).has_value()},
      {"u16 a meio do último byte", ler_u16(kDados, 3).has_value()},
      {"u32 a um byte do fim", ler_u32(kDados, 1).has_value()},
      {"i16 numa posição enorme", ler_i16(kDados, kMax).has_value()},
      {"i32 num texto vazio", ler_i32("", 0).has_value()},
      {"etiqueta cortada", ler_etiqueta("acs", 0).has_value()},
      {"trecho que dá a volta", ler_trecho(kDados, 2, kMax).has_value()},
      {"trecho depois do fim", ler_trecho(kDados, 5, 0).has_value()},
      {"número de 0 bytes", ler_be(kDados, 0, 0).has_value()},
      {"número de 5 bytes", ler_be("\x01\x02\x03\x04\x05"s, 0, 5).has_value()},
  };
  for (const auto& c : casos) EXPECT_FALSE(c.lido) << c.caso;
}

}  // namespace
}  // namespace zavel
