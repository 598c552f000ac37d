#pragma once

#include <atomic>
#include <cstdint>

namespace zavel {

// Process-wide counters; each taker gets the value before its own increment, so the first
// value taken in a process is 1.
extern std::atomic<std::uint64_t> CONTADOR_EXPORTACOES;  // jobs, export temporaries, file ids
extern std::atomic<std::uint64_t> CONTADOR_IMPRESSAO;    // the print command alone

inline std::uint64_t tomar_valor(std::atomic<std::uint64_t>& contador) {
  return contador.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace zavel
