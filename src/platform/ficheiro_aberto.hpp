#pragma once

// An open file descriptor, closed when the object goes out of scope (errors of that close are
// lost: call fechar_ficheiro to see them). Header only: the web-process extension, built
// without the platform library, holds its descriptors with it too.

#include <unistd.h>

#include <utility>

namespace zavel::platform {

class FicheiroAberto {
 public:
  FicheiroAberto() = default;
  explicit FicheiroAberto(int descritor) : descritor_(descritor) {}
  ~FicheiroAberto() {
    if (descritor_ >= 0) ::close(descritor_);
  }
  FicheiroAberto(FicheiroAberto&& outro) noexcept : descritor_(outro.largar()) {}
  FicheiroAberto& operator=(FicheiroAberto&& outro) noexcept {
    if (this != &outro) {
      if (descritor_ >= 0) ::close(descritor_);
      descritor_ = outro.largar();
    }
    return *this;
  }
  FicheiroAberto(const FicheiroAberto&) = delete;
  FicheiroAberto& operator=(const FicheiroAberto&) = delete;

  int descritor() const { return descritor_; }
  bool aberto() const { return descritor_ >= 0; }
  // The descriptor, no longer closed by this object.
  int largar() { return std::exchange(descritor_, -1); }

 private:
  int descritor_ = -1;
};

}  // namespace zavel::platform
