#pragma once

// A fault in the platform file layer for as long as the object lives: every call of one
// operation fails with the given errno without being made (root included, whom permissions
// never stop).

#include "platform/ficheiros.hpp"

namespace zavel::teste {

class FalhaFicheiros {
 public:
  FalhaFicheiros(platform::OperacaoFicheiro operacao, int erro);
  ~FalhaFicheiros();
  FalhaFicheiros(const FalhaFicheiros&) = delete;
  FalhaFicheiros& operator=(const FalhaFicheiros&) = delete;
};

}  // namespace zavel::teste
