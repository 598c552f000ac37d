/*
 * Wraps either owned raw bytes or Base64 text; bytes() returns the raw ones directly and decodes
 * the text lazily, caching it.
 */
#include "comum/conteudo_recebido.hpp"

#include <utility>

#include "comum/base64.hpp"

namespace zavel {

ConteudoRecebido ConteudoRecebido::de_bytes(std::shared_ptr<const void> dono,
                                            std::string_view bytes) {
  ConteudoRecebido c;
  c.dono_ = std::move(dono);
  c.bytes_ = bytes;
  return c;
}

ConteudoRecebido ConteudoRecebido::de_base64(std::string_view texto) {
  ConteudoRecebido c;
  c.base64_ = texto;
  return c;
}

Resultado<std::string_view> ConteudoRecebido::bytes() {
  if (!base64_) return bytes_;
  // Decoded only on the first call; a failed decode caches nothing, so each later call decodes
  // again and fails again.
  if (!descodificados_) {
    auto descodificados = descodificar_base64(*base64_);
    if (!descodificados) return descodificados.erro_como_valor();
    descodificados_ = std::move(descodificados).valor();
  }
  return std::string_view(*descodificados_);
}

}  // namespace zavel
