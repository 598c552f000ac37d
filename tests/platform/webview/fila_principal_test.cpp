#include "platform/webview/fila_principal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace zavel::webview {
namespace {

// A burst of work posted from other threads (a page's flood of answers) runs in the order each
// thread posted it, and a source at the window's redraw priority gets its turn long before the
// burst is over, however many tasks wait.
TEST(FilaPrincipal, RajadaCorrePelaOrdemEDeixaORedesenhoPassar) {
  constexpr int kFios = 4;
  constexpr std::size_t kPorFio = 2000;
  std::vector<std::pair<int, std::size_t>> corridas;
  // A redraw at GDK's priority, asked for again by each task that runs (as a window's content
  // changing would); it records how many tasks had run at each of its turns.
  std::vector<std::size_t> redesenhos;
  static GSourceFuncs funcoes = {nullptr,
                                 nullptr,
                                 [](GSource*, GSourceFunc f, gpointer dados) -> gboolean { return f(dados); },
                                 nullptr,
                                 nullptr,
                                 nullptr};
  GSource* redesenho = g_source_new(&funcoes, sizeof(GSource));
  g_source_set_priority(redesenho, G_PRIORITY_HIGH_IDLE + 20);
  struct Vez {
    GSource* fonte;
    std::vector<std::size_t>* redesenhos;
    std::vector<std::pair<int, std::size_t>>* corridas;
  } vez{redesenho, &redesenhos, &corridas};
  g_source_set_callback(
      redesenho,
      [](gpointer dados) -> gboolean {
        auto* v = static_cast<Vez*>(dados);
        v->redesenhos->push_back(v->corridas->size());
        g_source_set_ready_time(v->fonte, -1);
        return G_SOURCE_CONTINUE;
      },
      &vez, nullptr);
  g_source_attach(redesenho, nullptr);
  {
    FilaPrincipal fila;
    // Owned by this thread, as a running loop owns it.
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    std::vector<std::thread> fios;
    for (int f = 0; f < kFios; ++f) {
      fios.emplace_back([&fila, &corridas, redesenho, f] {
        for (std::size_t i = 0; i < kPorFio; ++i) {
          fila.juntar([&corridas, redesenho, f, i] {
            corridas.emplace_back(f, i);
            g_source_set_ready_time(redesenho, 0);
          });
        }
      });
    }
    for (auto& fio : fios) fio.join();
    while (corridas.size() < kFios * kPorFio) g_main_context_iteration(nullptr, TRUE);
    g_main_context_release(nullptr);
  }
  g_source_destroy(redesenho);
  g_source_unref(redesenho);

  ASSERT_FALSE(redesenhos.empty());
  // Between two turns of the redraw, a bounded batch.
  std::size_t maior = redesenhos.front();
  for (std::size_t i = 1; i < redesenhos.size(); ++i) {
    maior = std::max(maior, redesenhos[i] - redesenhos[i - 1]);
  }
  EXPECT_LT(maior, std::size_t{100});
  std::vector<std::size_t> proximo(kFios, 0);
  for (const auto& [f, i] : corridas) {
    ASSERT_EQ(i, proximo[static_cast<std::size_t>(f)]) << "fio " << f;
    ++proximo[static_cast<std::size_t>(f)];
  }
}

// Work still waiting when the queue goes is dropped, never run later.
TEST(FilaPrincipal, TarefasPorCorrerVaoComAFila) {
  int corridas = 0;
  {
    FilaPrincipal fila;
    fila.juntar([&corridas] { ++corridas; });
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(corridas, 0);
}

}  // namespace
}  // namespace zavel::webview
