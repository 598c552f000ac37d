#pragma once

// Test values shown in test names: only characters that every test runner and filter takes.

#include <ostream>
#include <string_view>

namespace zavel::teste {

inline void escrever_nome_caso(std::string_view texto, std::ostream* saida) {
  for (const char c : texto) {
    const bool simples = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ',';
    *saida << (simples ? c : '_');
  }
}

}  // namespace zavel::teste
