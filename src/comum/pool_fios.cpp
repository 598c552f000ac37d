#include "comum/pool_fios.hpp"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace zavel {
namespace {

struct Pendente {
  std::uint64_t numero;
  std::function<void()> trabalho;
};

}  // namespace

// GLib's queue holds one token per piece of work; a worker that takes a token runs the first
// piece of the pool's own queue, if any is left.
struct PoolFios::Estado {
  GThreadPool* pool = nullptr;
  std::size_t maximo = 1;
  std::mutex mutex;
  std::condition_variable livre;
  std::deque<Pendente> a_frente;
  std::deque<Pendente> em_ordem;
  std::uint64_t proximo = 0;
  std::size_t a_correr = 0;
  bool parado = false;

  // Takes back the piece numbered `numero` if no worker has taken it yet (caller holds the
  // lock).
  std::optional<std::function<void()>> retirar(std::uint64_t numero) {
    for (auto* fila : {&a_frente, &em_ordem}) {
      auto it = std::find_if(fila->begin(), fila->end(),
                             [&](const Pendente& p) { return p.numero == numero; });
      if (it != fila->end()) {
        auto trabalho = std::move(it->trabalho);
        fila->erase(it);
        return trabalho;
      }
    }
    return std::nullopt;
  }

  // A worker's turn: the first piece left, if any (dropped or taken back, none).
  void correr_proximo() {
    std::function<void()> trabalho;
    {
      std::lock_guard<std::mutex> trinco(mutex);
      auto& fila = !a_frente.empty() ? a_frente : em_ordem;
      if (fila.empty()) return;
      trabalho = std::move(fila.front().trabalho);
      fila.pop_front();
      ++a_correr;
    }
    trabalho();
    trabalho = nullptr;  // what the work holds goes before it counts as ended
    std::lock_guard<std::mutex> trinco(mutex);
    --a_correr;
    livre.notify_all();
  }
};

PoolFios::PoolFios(std::size_t maximo) : estado_(std::make_unique<Estado>()) {
  estado_->maximo = std::max<std::size_t>(1, maximo);
  // Not exclusive: threads are started when work arrives and shared with GLib's idle threads.
  estado_->pool = g_thread_pool_new(
      [](gpointer, gpointer estado) { static_cast<Estado*>(estado)->correr_proximo(); },
      estado_.get(), static_cast<gint>(estado_->maximo), FALSE, nullptr);
}

PoolFios::~PoolFios() {
  parar();
  {
    std::unique_lock<std::mutex> trinco(estado_->mutex);
    estado_->livre.wait(trinco, [&] { return estado_->a_correr == 0; });
  }
  // Only tokens are left, each finding nothing to run.
  g_thread_pool_free(estado_->pool, FALSE, TRUE);
}

Resultado<void> PoolFios::executar(std::function<void()> trabalho, VezTrabalho vez) {
  auto& e = *estado_;
  std::uint64_t numero = 0;
  {
    std::lock_guard<std::mutex> trinco(e.mutex);
    if (e.parado) return falha("o conjunto de trabalhadores parou");
    numero = e.proximo++;
    (vez == VezTrabalho::a_frente ? e.a_frente : e.em_ordem)
        .push_back(Pendente{numero, std::move(trabalho)});
  }
  GError* erro = nullptr;
  // The token is queued even when no new thread could be started for it: a worker already
  // running may still take the piece.
  if (g_thread_pool_push(e.pool, GINT_TO_POINTER(1), &erro)) return {};
  std::string texto = erro != nullptr ? erro->message : "g_thread_pool_push";
  g_clear_error(&erro);
  std::optional<std::function<void()>> retirado;
  {
    std::lock_guard<std::mutex> trinco(e.mutex);
    retirado = e.retirar(numero);
  }
  if (!retirado) return {};  // a worker took it: it runs
  return falha(texto);
}

std::size_t PoolFios::maximo() const {
  return estado_->maximo;
}

void PoolFios::parar() {
  std::deque<Pendente> a_frente;
  std::deque<Pendente> em_ordem;
  {
    std::lock_guard<std::mutex> trinco(estado_->mutex);
    estado_->parado = true;
    a_frente.swap(estado_->a_frente);
    em_ordem.swap(estado_->em_ordem);
  }
  // Destroyed here, outside the lock: what the dropped work holds may queue more (refused).
}

bool PoolFios::aguardar(std::chrono::milliseconds limite) {
  std::unique_lock<std::mutex> trinco(estado_->mutex);
  return estado_->livre.wait_for(trinco, limite, [&] { return estado_->a_correr == 0; });
}

PoolFios& POOL_BLOQUEANTE() {
  // Bounded, yet wide enough that export jobs and PDF commands run side by side.
  static auto* pool = new PoolFios(std::max(8u, 2 * std::thread::hardware_concurrency()));
  return *pool;
}

}  // namespace zavel
