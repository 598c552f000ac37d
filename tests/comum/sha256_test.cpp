#include "comum/sha256.hpp"

#include <gtest/gtest.h>

namespace zavel {
namespace {

std::string hex(const DigestSha256& d) {
  static constexpr char k[] = "0123456789abcdef";
  std::string s;
  for (auto b : d) {
    s += k[b >> 4];
    s += k[b & 15];
  }
  return s;
}

TEST(Sha256, ValoresConhecidosEIncremental) {
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 h;
  h.acrescentar("a");
  h.acrescentar("bc");
  EXPECT_EQ(h.concluir(), sha256("abc"));
}

}  // namespace
}  // namespace zavel
