/*
 * Reads a test override for a timer from the environment.
 */
#include "shell/base/tempos_teste.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace zavel::shell {

std::chrono::milliseconds tempo_para_testes(const char* variavel,
                                            std::chrono::milliseconds padrao) {
  const char* valor = std::getenv(variavel);
  if (valor == nullptr) return padrao;
  long long ms = 0;
  const char* fim = valor + std::strlen(valor);
  const auto [resto, erro] = std::from_chars(valor, fim, ms);
  // from_chars accepts a sign, hence the ms < 0 check. With padrao 1000, "250" gives 250 ms, while
  // "1000", "-5", "12ms" and "" give 1000.
  if (erro != std::errc() || resto != fim || resto == valor || ms < 0 || ms >= padrao.count()) {
    return padrao;
  }
  return std::chrono::milliseconds(ms);
}

}  // namespace zavel::shell
