#pragma once

// The cancel checkpoint of an export: a job's cancel flag is set only by a cancel request
// and read without a lock wherever the work can stop.

#include <atomic>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::pdf_export {

inline constexpr std::string_view TEXTO_EXPORTACAO_CANCELADA = "Exportação cancelada";

inline Resultado<void> verificar_cancelamento(const std::atomic<bool>& cancelado) {
  if (cancelado.load()) return falha(std::string(TEXTO_EXPORTACAO_CANCELADA));
  return {};
}

}  // namespace zavel::pdf_export
