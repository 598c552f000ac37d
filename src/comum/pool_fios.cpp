#include "comum/pool_fios.hpp"

#include <glib.h>

#include <algorithm>
#include <string>
#include <thread>

namespace zavel {

struct PoolFios::Estado {
  GThreadPool* pool = nullptr;
};

namespace {

void correr(gpointer dados, gpointer) {
  std::unique_ptr<std::function<void()>> trabalho(static_cast<std::function<void()>*>(dados));
  (*trabalho)();
}

}  // namespace

PoolFios::PoolFios(std::size_t maximo) : estado_(std::make_unique<Estado>()) {
  // Not exclusive: threads are started when work arrives and shared with GLib's idle threads.
  estado_->pool = g_thread_pool_new(
      correr, nullptr, static_cast<gint>(std::max<std::size_t>(1, maximo)), FALSE, nullptr);
}

PoolFios::~PoolFios() {
  if (estado_->pool != nullptr) g_thread_pool_free(estado_->pool, FALSE, TRUE);
}

Resultado<void> PoolFios::executar(std::function<void()> trabalho) {
  auto* dados = new std::function<void()>(std::move(trabalho));
  GError* erro = nullptr;
  if (!g_thread_pool_push(estado_->pool, dados, &erro)) {
    delete dados;
    std::string texto = erro != nullptr ? erro->message : "g_thread_pool_push";
    g_clear_error(&erro);
    return falha(texto);
  }
  return {};
}

PoolFios& POOL_BLOQUEANTE() {
  // Bounded, yet wide enough that export jobs and PDF commands run side by side.
  static auto* pool = new PoolFios(std::max(8u, 2 * std::thread::hardware_concurrency()));
  return *pool;
}

}  // namespace zavel
