/*
 * Computes SHA-256 through OpenSSL's EVP interface. The constructor makes and initialises a
 * context kept in a private Estado, and acrescentar feeds bytes in any number of pieces. concluir
 * then writes the 32-byte digest, and sha256 does all three steps for one buffer.
 */
#include "comum/sha256.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace zavel {

struct Sha256::Estado {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256() : estado_(new Estado) {
  // Only allocation can fail here; that is as fatal as any other out-of-memory.
  if (!estado_->ctx || EVP_DigestInit_ex(estado_->ctx.get(), EVP_sha256(), nullptr) != 1) {
    // The destructor does not run when a constructor throws, so Estado is freed here.
    delete estado_;
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() {
  delete estado_;
}

void Sha256::acrescentar(std::string_view bytes) {
  EVP_DigestUpdate(estado_->ctx.get(), bytes.data(), bytes.size());
}

DigestSha256 Sha256::concluir() {
  DigestSha256 digest{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(estado_->ctx.get(), digest.data(), &n);
  return digest;
}

DigestSha256 sha256(std::string_view bytes) {
  Sha256 h;
  h.acrescentar(bytes);
  return h.concluir();
}

}  // namespace zavel
