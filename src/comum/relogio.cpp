/*
 * Reads the UTC system clock as nanoseconds since 1970, rounded down to 100 ns. While a
 * RelogioFixo is alive, two shared atomics supply its fixed instant instead.
 */
#include "comum/relogio.hpp"

#include <atomic>
#include <chrono>

namespace zavel {
namespace {

std::atomic<bool> fixado{false};
std::atomic<std::int64_t> instante_fixo{0};

// Floor division to 100 ns ticks, also for instants before 1970.
std::int64_t truncar_100ns(std::int64_t ns) {
  std::int64_t ticks = ns / 100;
  // Floor, not truncation: -150 gives -1 by division, then -2 because the remainder is -50, so
  // -200.
  if (ns % 100 < 0) --ticks;
  return ticks * 100;
}

}  // namespace

std::int64_t ler_relogio_ns() {
  if (fixado.load()) return truncar_100ns(instante_fixo.load());
  const auto agora = std::chrono::system_clock::now().time_since_epoch();
  return truncar_100ns(std::chrono::duration_cast<std::chrono::nanoseconds>(agora).count());
}

RelogioFixo::RelogioFixo(std::int64_t ns_desde_1970) {
  instante_fixo.store(ns_desde_1970);
  fixado.store(true);
}

RelogioFixo::~RelogioFixo() {
  fixado.store(false);
}

}  // namespace zavel
