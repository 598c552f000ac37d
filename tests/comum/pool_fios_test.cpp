#include "comum/pool_fios.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zavel {
namespace {

// Long enough never to fire on a sound run; it only turns a broken run into a failure.
constexpr std::chrono::seconds ESPERA_MAXIMA{60};

// What the pieces of work of one test tell each other, under one lock.
struct Quadro {
  std::mutex mutex;
  std::condition_variable mudou;
  bool portao_aberto = false;
  std::size_t a_correr = 0;
  std::size_t acabados = 0;
  std::size_t descartados = 0;
  std::size_t corridos = 0;  // queued pieces that ran
  std::vector<std::string> ordem;

  template <class Condicao>
  bool esperar(Condicao condicao) {
    std::unique_lock<std::mutex> trinco(mutex);
    return mudou.wait_for(trinco, ESPERA_MAXIMA, condicao);
  }
  void alterar(const std::function<void()>& alteracao) {
    std::lock_guard<std::mutex> trinco(mutex);
    alteracao();
    mudou.notify_all();
  }
};

// Work held at the gate until the test opens it.
std::function<void()> retido(Quadro& q) {
  return [&q] {
    q.alterar([&] { ++q.a_correr; });
    q.esperar([&] { return q.portao_aberto; });
    q.alterar([&] { ++q.acabados; });
  };
}

// Work that tells whether it ran or was destroyed without running.
std::function<void()> marcado(Quadro& q) {
  struct Marca {
    explicit Marca(Quadro& quadro) : q(quadro) {}
    Quadro& q;
    bool correu = false;
    ~Marca() {
      if (!correu) q.alterar([&] { ++q.descartados; });
    }
  };
  return [m = std::make_shared<Marca>(q)] {
    m->correu = true;
    m->q.alterar([&] { ++m->q.corridos; });
  };
}

// The end of a pool, however it comes, drops the work not yet started at once and waits for
// the work running.
TEST(PoolFios, NoFimOQueNaoComecouEDescartadoEOQueCorreEEsperado) {
  const struct {
    const char* caso;
    std::function<void(std::unique_ptr<PoolFios>&)> terminar;
  } casos[] = {
      {"parar e aguardar",
       [](std::unique_ptr<PoolFios>& pool) {
         pool->parar();
         EXPECT_FALSE(pool->executar([] {}).ok());  // no new work either
         EXPECT_TRUE(pool->aguardar(ESPERA_MAXIMA));
       }},
      {"destrutor", [](std::unique_ptr<PoolFios>& pool) { pool.reset(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Quadro q;
    auto pool = std::make_unique<PoolFios>(2);
    ASSERT_EQ(pool->maximo(), 2u);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(pool->executar(retido(q)).ok());
    ASSERT_TRUE(q.esperar([&] { return q.a_correr == 2; }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool->executar(marcado(q)).ok());

    bool terminou = false;
    std::thread fim([&] {
      c.terminar(pool);
      q.alterar([&] { terminou = true; });
    });
    // The queued pieces go while the running ones are still held.
    const bool descartados = q.esperar([&] { return q.descartados == 5; });
    {
      std::lock_guard<std::mutex> trinco(q.mutex);
      EXPECT_FALSE(terminou);
    }
    q.alterar([&] { q.portao_aberto = true; });
    fim.join();
    EXPECT_TRUE(descartados);
    EXPECT_EQ(q.acabados, 2u);
    EXPECT_EQ(q.corridos, 0u);
  }
}

TEST(PoolFios, AguardarComLimiteNaoEsperaPeloQueContinuaACorrer) {
  Quadro q;
  PoolFios pool(1);
  ASSERT_TRUE(pool.executar(retido(q)).ok());
  ASSERT_TRUE(q.esperar([&] { return q.a_correr == 1; }));
  pool.parar();
  EXPECT_FALSE(pool.aguardar(std::chrono::milliseconds(0)));
  q.alterar([&] { q.portao_aberto = true; });
  EXPECT_TRUE(pool.aguardar(ESPERA_MAXIMA));
}

// Work that a caller is blocked on is taken before the work that waits in order; each kind
// keeps its own order.
TEST(PoolFios, TrabalhoAFrenteEAntesDoQueEsperaPorOrdem) {
  Quadro q;
  PoolFios pool(1);
  ASSERT_TRUE(pool.executar(retido(q)).ok());
  ASSERT_TRUE(q.esperar([&] { return q.a_correr == 1; }));
  auto anotar = [&](std::string nome) {
    return [&q, nome] { q.alterar([&] { q.ordem.push_back(nome); }); };
  };
  ASSERT_TRUE(pool.executar(anotar("ordem 1")).ok());
  ASSERT_TRUE(pool.executar(anotar("frente 1"), VezTrabalho::a_frente).ok());
  ASSERT_TRUE(pool.executar(anotar("ordem 2")).ok());
  ASSERT_TRUE(pool.executar(anotar("frente 2"), VezTrabalho::a_frente).ok());
  q.alterar([&] { q.portao_aberto = true; });
  ASSERT_TRUE(q.esperar([&] { return q.ordem.size() == 4; }));
  EXPECT_EQ(q.ordem, (std::vector<std::string>{"frente 1", "frente 2", "ordem 1", "ordem 2"}));
}

}  // namespace
}  // namespace zavel
