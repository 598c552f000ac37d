#pragma once

// A pool of worker threads over GLib's GThreadPool: work is queued and run by at most
// `maximo` threads, which the pool starts as needed.

#include <cstddef>
#include <functional>
#include <memory>

#include "comum/resultado.hpp"

namespace zavel {

class PoolFios {
 public:
  explicit PoolFios(std::size_t maximo);
  ~PoolFios();  // waits for the queued work
  PoolFios(const PoolFios&) = delete;
  PoolFios& operator=(const PoolFios&) = delete;

  // Queues the work without waiting; fails only when the pool cannot take it.
  Resultado<void> executar(std::function<void()> trabalho);

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

// The process-wide bounded pool for blocking PDF work (never destroyed: detached work may
// still run while the process ends).
PoolFios& POOL_BLOQUEANTE();

}  // namespace zavel
