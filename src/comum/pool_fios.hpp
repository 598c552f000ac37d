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

// The process-wide bounded pool of blocking workers for PDF commands, at most
// max(8, 2 × cores) threads (never destroyed: detached work may still run while the process
// ends). Export jobs do not use it: each has a thread of its own.
PoolFios& POOL_BLOQUEANTE();

}  // namespace zavel
