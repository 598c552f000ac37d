#pragma once

// A file's contents as the page sends them to a command: the bytes themselves, already decoded
// on the way, or their Base64 text, decoded here once, when the command first asks for them
// (so a command checks its other arguments first, in the same order either way).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel {

class ConteudoRecebido {
 public:
  // `bytes` stay valid while `dono` lives, and this object keeps it.
  static ConteudoRecebido de_bytes(std::shared_ptr<const void> dono, std::string_view bytes);
  // `texto` must outlive this object.
  static ConteudoRecebido de_base64(std::string_view texto);

  // Only moved, never copied: a decoded file is not duplicated by accident.
  ConteudoRecebido(ConteudoRecebido&&) = default;
  ConteudoRecebido& operator=(ConteudoRecebido&&) = default;
  ConteudoRecebido(const ConteudoRecebido&) = delete;
  ConteudoRecebido& operator=(const ConteudoRecebido&) = delete;

  // The bytes: the ones received as they are (no copy), or the text decoded into a buffer
  // this object holds; the Base64 decoder's error text when the text does not decode. The
  // view is valid while this object lives where it is.
  Resultado<std::string_view> bytes();

 private:
  ConteudoRecebido() = default;

  std::shared_ptr<const void> dono_;
  std::string_view bytes_;
  std::optional<std::string_view> base64_;
  std::optional<std::string> descodificados_;
};

}  // namespace zavel
