#pragma once

// Runs one piece of blocking work on a thread of its own and waits for it, so long PDF work
// never runs on the caller's thread. A failure of the task itself (the thread could not be
// started, or the work threw) comes back as `prefixo` followed by the runtime's text.

#include <exception>
#include <future>
#include <string>
#include <utility>

#include "comum/resultado.hpp"

namespace zavel {

template <class T, class F>
Resultado<T> executar_bloqueante(F trabalho, const std::string& prefixo) {
  try {
    auto futuro = std::async(std::launch::async, std::move(trabalho));
    return futuro.get();
  } catch (const std::exception& e) {
    return falha(prefixo + e.what());
  }
}

}  // namespace zavel
