/*
 * Checks the SHA-256 functions against expected digests, and checks that feeding "a" then "bc"
 * through acrescentar gives the same digest as hashing "abc" at once.
 */
#include "comum/sha256.hpp"

#include <gtest/gtest.h>

#include "comum/hex.hpp"

namespace zavel {
namespace {

std::string hex(const DigestSha256& d) {
  return codificar_hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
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
