#pragma once

// A fault in the platform file layer for as long as the object lives: calls of one operation
// fail with the given errno without being made (root included, whom permissions never stop).
// With `ocorrencia` 0 every such call fails; with n only the n-th (1 is the first).

#include "platform/ficheiros.hpp"

namespace zavel::teste {

class FalhaFicheiros {
 public:
  FalhaFicheiros(platform::OperacaoFicheiro operacao, int erro, int ocorrencia = 0);
  ~FalhaFicheiros();
  FalhaFicheiros(const FalhaFicheiros&) = delete;
  FalhaFicheiros& operator=(const FalhaFicheiros&) = delete;
};

}  // namespace zavel::teste
