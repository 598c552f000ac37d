#pragma once

// Emission of an event to every page of every window. The shell provides the real one; the
// export jobs only need this much of it.

#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::pdf_export {

inline constexpr std::string_view EVENTO_PROGRESSO_EXPORTACAO = "pdf-export-progresso";

class EmissorEventos {
 public:
  virtual ~EmissorEventos() = default;

  // Posts the event with its payload (a JSON text) and returns without waiting for the
  // pages; an error is the framework's own text. Called from any thread.
  virtual Resultado<void> emitir(std::string_view evento, std::string_view payload_json) const = 0;
};

}  // namespace zavel::pdf_export
