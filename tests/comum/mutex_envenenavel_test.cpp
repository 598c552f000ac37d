/*
 * Tests the poisoning mutex. A guard destroyed while an exception leaves its scope marks the mutex
 * poisoned, and from then on bloquear gives an empty guard until limpar_envenenamento. The value
 * written before the throw is kept.
 */
#include "comum/mutex_envenenavel.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zavel {
namespace {

TEST(MutexEnvenenavel, HolderQueFalhaPartiOTrinco) {
  MutexEnvenenavel<int> m(1);
  {
    auto g = m.bloquear();
    ASSERT_TRUE(g);
    **g = 2;
  }
  EXPECT_FALSE(m.envenenado());
  try {
    auto g = m.bloquear();
    **g = 3;
    throw std::runtime_error("a meio");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(m.envenenado());
  EXPECT_FALSE(m.bloquear());
  m.limpar_envenenamento();
  auto g = m.bloquear();
  ASSERT_TRUE(g);
  EXPECT_EQ(**g, 3);
}

// A lock taken while an exception is already being handled is not broken by it.
TEST(MutexEnvenenavel, TomadoDuranteOutraExcecao) {
  MutexEnvenenavel<int> m;
  struct NoDestrutor {
    MutexEnvenenavel<int>& m;
    ~NoDestrutor() { auto g = m.bloquear(); }
  };
  try {
    NoDestrutor d{m};
    throw std::runtime_error("fora");
  } catch (const std::runtime_error&) {
  }
  // The guard in the destructor was taken and released after the throw had begun, so it does not
  // count as failing.
  EXPECT_FALSE(m.envenenado());
}

}  // namespace
}  // namespace zavel
