#pragma once

// A pool of worker threads over GLib's GThreadPool: work is queued in order and run by at most
// `maximo` threads, which the pool starts as needed. The queue is the pool's own, so that work
// not yet started can be dropped when the pool stops.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "comum/resultado.hpp"

namespace zavel {

// `a_frente`: work that a caller is blocked on; it is taken before every queued `em_ordem`
// piece (work that nobody waits for, such as an export job), and in order among its own.
enum class VezTrabalho { em_ordem, a_frente };

class PoolFios {
 public:
  explicit PoolFios(std::size_t maximo);
  // Drops the work not yet started and waits for the work running.
  ~PoolFios();
  PoolFios(const PoolFios&) = delete;
  PoolFios& operator=(const PoolFios&) = delete;

  // Queues the work without waiting; fails when the pool has stopped or cannot take it.
  Resultado<void> executar(std::function<void()> trabalho, VezTrabalho vez = VezTrabalho::em_ordem);

  // The most pieces of work that run at once.
  std::size_t maximo() const;

  // From now on the pool takes no work: what is queued and not started is dropped here
  // (destroyed without running, on the calling thread); what runs goes on.
  void parar();
  // Waits at most `limite` for the work running: true when none runs any more.
  bool aguardar(std::chrono::milliseconds limite);

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

// The process-wide bounded pool of blocking workers for PDF work (the PDF commands and the
// export jobs), at most max(8, 2 × cores) threads (never destroyed: work may still run while
// the process ends).
PoolFios& POOL_BLOQUEANTE();

}  // namespace zavel
