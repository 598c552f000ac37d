/*
 * Checks tomar_valor on one counter: its first value is 1, and 8 threads taking 1000 values each
 * get all distinct values from 2 to 8001.
 */
#include "comum/contadores.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace zavel {
namespace {

TEST(Contadores, PrimeiroValorEUmEValoresUnicosEntreThreads) {
  // This test owns CONTADOR_IMPRESSAO in its process.
  EXPECT_EQ(tomar_valor(CONTADOR_IMPRESSAO), 1u);
  std::vector<std::vector<std::uint64_t>> vistos(8);
  std::vector<std::thread> threads;
  for (auto& v : vistos) {
    threads.emplace_back([&v] {
      for (int i = 0; i < 1000; ++i) v.push_back(tomar_valor(CONTADOR_IMPRESSAO));
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::uint64_t> todos;
  for (auto& v : vistos) todos.insert(v.begin(), v.end());
  // 8000 distinct values whose least is 2 and greatest 8001 means none was repeated or skipped.
  EXPECT_EQ(todos.size(), 8000u);
  EXPECT_EQ(*todos.begin(), 2u);
  EXPECT_EQ(*todos.rbegin(), 8001u);
}

}  // namespace
}  // namespace zavel
