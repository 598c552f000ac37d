#include "platform/webview/fila_principal.hpp"

#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

namespace zavel::webview {
namespace {

// Tasks run in a row before the loop's lower priorities get a turn, and the time after which
// the batch ends sooner (tasks that each take long).
constexpr std::size_t kTarefasPorVez = 32;
constexpr gint64 kTempoPorVez = 4000;  // µs

struct Estado {
  std::mutex mutex;
  std::deque<std::function<void()>> tarefas;
  std::size_t desde_que_cedeu = 0;  // main thread
};

// The queue lives in the source itself: a dispatch under way keeps it alive.
struct Fonte {
  GSource base;
  Estado estado;
};

Estado& estado_de(GSource* fonte) {
  return reinterpret_cast<Fonte*>(fonte)->estado;
}

gboolean despachar(GSource* fonte, GSourceFunc, gpointer) {
  Estado& e = estado_de(fonte);
  // Having given way, the lower priorities have had their turn.
  if (g_source_get_priority(fonte) == PRIORIDADE_CEDER) e.desde_que_cedeu = 0;
  const gint64 limite = g_get_monotonic_time() + kTempoPorVez;
  bool cedo = true;
  while (e.desde_que_cedeu < kTarefasPorVez && cedo) {
    std::function<void()> tarefa;
    {
      std::lock_guard<std::mutex> trinco(e.mutex);
      if (e.tarefas.empty()) break;
      tarefa = std::move(e.tarefas.front());
      e.tarefas.pop_front();
    }
    tarefa();
    ++e.desde_que_cedeu;
    cedo = g_get_monotonic_time() < limite;
  }
  // A full batch or its time spent: give way.
  if (!cedo) e.desde_que_cedeu = kTarefasPorVez;
  std::lock_guard<std::mutex> trinco(e.mutex);
  if (e.tarefas.empty()) {
    g_source_set_ready_time(fonte, -1);
    g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
  } else {
    g_source_set_priority(
        fonte, e.desde_que_cedeu >= kTarefasPorVez ? PRIORIDADE_CEDER : G_PRIORITY_DEFAULT);
    g_source_set_ready_time(fonte, 0);
  }
  return G_SOURCE_CONTINUE;
}

void finalizar(GSource* fonte) {
  estado_de(fonte).~Estado();
}

GSourceFuncs funcoes = {nullptr, nullptr, despachar, finalizar, nullptr, nullptr};

}  // namespace

FilaPrincipal::FilaPrincipal() : fonte_(g_source_new(&funcoes, sizeof(Fonte))) {
  new (&reinterpret_cast<Fonte*>(fonte_)->estado) Estado();
  g_source_set_name(fonte_, "zavel: tarefas do ciclo principal");
  g_source_attach(fonte_, nullptr);
}

FilaPrincipal::~FilaPrincipal() {
  g_source_destroy(fonte_);
  g_source_unref(fonte_);
}

void FilaPrincipal::juntar(std::function<void()> tarefa) {
  Estado& e = estado_de(fonte_);
  std::lock_guard<std::mutex> trinco(e.mutex);
  e.tarefas.push_back(std::move(tarefa));
  // Woken once; the dispatch keeps it ready while tasks wait.
  if (e.tarefas.size() == 1) g_source_set_ready_time(fonte_, 0);
}

}  // namespace zavel::webview
