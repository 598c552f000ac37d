#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zavel {

using DigestSha256 = std::array<std::uint8_t, 32>;

// Incremental SHA-256 (OpenSSL EVP), for digests over several pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void acrescentar(std::string_view bytes);
  DigestSha256 concluir();

 private:
  struct Estado;
  Estado* estado_;
};

DigestSha256 sha256(std::string_view bytes);

}  // namespace zavel
