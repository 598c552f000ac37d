/*
 * Defined here once; every file including the header shares these two counters.
 */
#include "comum/contadores.hpp"

namespace zavel {

std::atomic<std::uint64_t> CONTADOR_EXPORTACOES{1};
std::atomic<std::uint64_t> CONTADOR_IMPRESSAO{1};

}  // namespace zavel
