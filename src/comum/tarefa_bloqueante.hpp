#pragma once

// Hands one piece of blocking work to POOL_BLOQUEANTE, the process's bounded pool of blocking
// workers, and blocks the calling thread until it is done: no asynchrony, only a cap on how
// many PDF jobs run at once (the caller, itself a command-pool worker, is held meanwhile).
// Since a caller waits for it, the work goes before the export jobs still queued there. It
// stands in until the shell's runtime runs blocking work itself. A failure of the task (the
// pool could not take it, or the work threw) comes back as `prefixo` followed by the
// runtime's text.

#include <future>
#include <memory>
#include <string>
#include <utility>

#include "comum/fronteira.hpp"
#include "comum/pool_fios.hpp"
#include "comum/resultado.hpp"

namespace zavel {

template <class T, class F>
Resultado<T> executar_bloqueante(F trabalho, const std::string& prefixo) {
  return na_fronteira(prefixo, [&]() -> Resultado<T> {
    auto tarefa = std::make_shared<std::packaged_task<Resultado<T>()>>(std::move(trabalho));
    auto futuro = tarefa->get_future();
    if (auto posto = POOL_BLOQUEANTE().executar([tarefa] { (*tarefa)(); }, VezTrabalho::a_frente);
        !posto) {
      return falha(prefixo + posto.erro());
    }
    // The work's own throw comes back out of the future, to the boundary here.
    return futuro.get();
  });
}

}  // namespace zavel
